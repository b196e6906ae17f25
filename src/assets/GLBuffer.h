#pragma once
// Small helpers of the vertex buffer classes.
#include <cstdint>

// Offsets into a bound buffer are passed to GL as pointers.
inline const void* byteOffset(int bytes) {
    return reinterpret_cast<const void*>(static_cast<intptr_t>(bytes));
}

// Deletes a buffer name made with glGenBuffers and zeroes it; 0 is left alone.
void deleteBuffer(uint32_t& buffer);

// Whether index lies inside an array of `size` components starting at index * step
// and covering `used` components.
inline bool fits(int index, int step, int used, int64_t size) {
    if (index < 0 || step <= 0)
        return false;
    return static_cast<int64_t>(index) * step + used <= size;
}

// Reads the size of the buffer bound to the array-buffer target, prints it, reports
// pending GL errors, and tells whether the buffer holds anything.
bool validateBuffer();

// The location name the buffer checks report GL errors under.
constexpr const char* validateLocation = "VBO::validateBuffer";
