#pragma once
// An effect's resources. Pooled: its way into the current pools (runtime/CurrentPools.h), the
// resource of a name or none when the pool is not there or does not hold the name. Only the
// reported framebuffer look-up writes a line (the pool's own) for a missing name; the others are
// silent, and the effect reports what it misses in its own words.
#include <string>

class Animation;
class Binary;
class FrameBufferObject;
class Object3D;
class Shader;
class Texture;

namespace Pooled {

Texture* texture(const std::string& name);
Shader* shader(const std::string& name);
Object3D* object(const std::string& name);
Binary* binary(const std::string& name);
Animation* animation(const std::string& name);
FrameBufferObject* framebuffer(const std::string& name);
// The framebuffer pool writes "FrameBufferObject::getFBO(name) cannot find the requested VBO".
FrameBufferObject* reportedFramebuffer(const std::string& name);

} // namespace Pooled

// Clears the framebuffer that is bound now, taken to be this one: its colour, and its depth when it
// has a depth buffer.
void clearFramebuffer(const FrameBufferObject& target);
// Binds, clears and unbinds the framebuffer, so that the next frame draws into an empty one.
void emptyFramebuffer(FrameBufferObject& target);
