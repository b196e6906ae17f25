#pragma once
// A solid model: a tree of nodes whose meshes live in static vertex buffers.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "assets/VBO.h"

using Rgb = std::array<float, 3>;

struct MeshMaterial {
    Rgb ambient{0.5f, 0.5f, 0.5f};
    Rgb diffuse{0.5f, 0.5f, 0.5f};
    Rgb emission{0.0f, 0.0f, 0.0f};
};

class Mesh {
public:
    std::unique_ptr<VBO> buffer;
    std::unique_ptr<MeshMaterial> material; // none: drawn with the default material
    std::string name = "Object";
    bool visible = true;
    std::array<std::array<float, 3>, 3> vectors{}; // stored with the mesh, not used for drawing
};

class SceneNode {
public:
    // Draws this node's mesh when visible, then the children in order.
    void draw(const MeshMaterial& defaultMaterial) const;
    // Depth first, this node before its children; the first mesh of that exact name.
    Mesh* findMesh(const std::string& name) const;

    // Destroyed after the mesh (members go in reverse order).
    std::vector<std::unique_ptr<SceneNode>> children;
    std::unique_ptr<Mesh> mesh;
};

// Sets the fixed-function material (the mesh's own, else the default) and draws the mesh,
// whether it is visible or not. The caller has set matrices, lighting and any shader.
void drawMesh(const MeshMaterial& defaultMaterial, const Mesh& mesh);

class Object3D {
public:
    Object3D() : material(std::make_unique<MeshMaterial>()) {}

    // Draws the whole tree with the object's own material as the default.
    void draw() const;
    Mesh* findMesh(const std::string& name) const { return root ? root->findMesh(name) : nullptr; }

    // Declared first so that it goes after the node tree.
    std::unique_ptr<MeshMaterial> material;
    std::unique_ptr<SceneNode> root;
};
