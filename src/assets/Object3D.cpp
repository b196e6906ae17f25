/*
 * Draws a model by walking its node tree, setting each visible mesh's material before its buffer
 * is drawn. The object's own material is passed down the tree for meshes that have none.
 */
#include "assets/Object3D.h"

#include <GL/glew.h>

namespace {

// The records hold RGB; the fixed-function material gets them fully opaque.
void setMaterial(GLenum which, const Rgb& colour) {
    const GLfloat rgba[4] = {colour[0], colour[1], colour[2], 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, which, rgba);
}

} // namespace

void SceneNode::draw(const MeshMaterial& defaultMaterial) const {
    // Hiding a mesh does not hide the children of its node.
    if (mesh && mesh->visible)
        drawMesh(defaultMaterial, *mesh);
    for (const auto& child : children)
        if (child)
            child->draw(defaultMaterial);
}

Mesh* SceneNode::findMesh(const std::string& name) const {
    if (mesh && mesh->name == name)
        return mesh.get();
    for (const auto& child : children)
        if (child)
            if (Mesh* found = child->findMesh(name))
                return found;
    return nullptr;
}

void drawMesh(const MeshMaterial& defaultMaterial, const Mesh& mesh) {
    const MeshMaterial& material = mesh.material ? *mesh.material : defaultMaterial;
    // While colour tracking is on, the current colour overrides the tracked material values, so it
    // goes off before they are set.
    glDisable(GL_COLOR_MATERIAL);
    setMaterial(GL_AMBIENT, material.ambient);
    setMaterial(GL_DIFFUSE, material.diffuse);
    setMaterial(GL_EMISSION, material.emission);
    if (mesh.buffer)
        mesh.buffer->draw();
}

void Object3D::draw() const {
    if (root)
        root->draw(*material);
}
