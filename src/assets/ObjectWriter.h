#pragma once
// Writes the binary object format that ObjectLoader reads, and builds simple meshes for it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/ObjectLoader.h"

// The file bytes: the mesh count, then every record exactly as given (counts included,
// so a record may disagree with its own data).
std::vector<uint8_t> objectBytes(const std::vector<MeshRecord>& meshes);
// The same with a mesh count of the caller's choosing.
std::vector<uint8_t> objectBytes(const std::vector<MeshRecord>& meshes, int32_t meshCount);
bool writeObjectFile(const std::string& path, const std::vector<MeshRecord>& meshes);

// An axis-aligned box of 24 vertices (position, normal, uv) and 12 triangles, wound
// counter-clockwise seen from outside; with hasColor 1 when a colour is given.
MeshRecord boxMesh(const std::string& name, const std::array<float, 3>& centre,
                   const std::array<float, 3>& halfSize, const std::array<float, 3>* colour = nullptr);
