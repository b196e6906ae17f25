#pragma once
// The CPU-side grid builder of VBODynamic: positions, normals, texture coordinates and quads.
#include <array>
#include <cstdint>
#include <vector>

class PolygonMesh {
public:
    PolygonMesh(int polygonSides, int vertexCount, int polygonCount);

    // Records the four corners of a polygon; a polygon or corner outside the mesh
    // prints an overflow line and changes nothing.
    void setQuad(int polygon, int i0, int i1, int i2, int i3);

    std::vector<float> positions;   // 3 per vertex
    std::vector<float> normals;     // 3 per vertex
    std::vector<float> faceNormals; // 3 per polygon
    std::vector<uint32_t> indices;  // polygonSides per polygon
    std::vector<float> texCoords;   // 2 per vertex
    // The polygons that use each vertex, in the order they were set.
    std::vector<std::vector<int>> vertexPolygons;
    // The corner vertices of each polygon: their vertexPolygons lists are its neighbours.
    std::vector<std::array<int, 4>> polygonCorners;
    int vertexCount = 0;
    int polygonCount = 0;
    int polygonSides = 0;
};
