/*
 * Sizes the arrays of a mesh once, with negative counts taken as 0, and then records quads into
 * them. setQuad keeps three views of a quad in step: its corners, its index entries and each
 * corner vertex's list of polygons.
 */
#include "assets/PolygonMesh.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "assets/GLBuffer.h"
#include "assets/GLError.h"

PolygonMesh::PolygonMesh(int sides, int vertices, int polygons)
    : vertexCount(std::max(vertices, 0)), polygonCount(std::max(polygons, 0)),
      polygonSides(std::max(sides, 0)) {
    positions.assign(static_cast<size_t>(vertexCount) * 3, 0.0f);
    normals.assign(static_cast<size_t>(vertexCount) * 3, 0.0f);
    faceNormals.assign(static_cast<size_t>(polygonCount) * 3, 0.0f);
    indices.assign(static_cast<size_t>(polygonSides) * polygonCount, 0u);
    texCoords.assign(static_cast<size_t>(vertexCount) * 2, 0.0f);
    vertexPolygons.resize(static_cast<size_t>(vertexCount));
    polygonCorners.assign(static_cast<size_t>(polygonCount), {-1, -1, -1, -1});
}

void PolygonMesh::setQuad(int polygon, int i0, int i1, int i2, int i3) {
    const std::array<int, 4> corners{i0, i1, i2, i3};
    // Everything is tested before anything is written, so a refused quad leaves no partial entry.
    bool inside = polygonSides >= 4 && polygon >= 0 && polygon < polygonCount;
    for (int corner : corners)
        inside = inside && corner >= 0 && corner < vertexCount;
    if (!inside) {
        std::cout << "PolygonMesh::setQuad(" << polygon << ") overflow!" << std::endl;
        return;
    }
    polygonCorners[polygon] = corners;
    // These lists only grow here; a corner given twice lists the polygon twice.
    for (int corner : corners)
        vertexPolygons[corner].push_back(polygon);
    // With four sides, polygon 2 fills indices 8 to 11.
    for (int k = 0; k < 4; ++k)
        indices[static_cast<size_t>(polygon) * polygonSides + k] = static_cast<uint32_t>(corners[k]);
}
