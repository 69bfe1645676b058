// Meshes of simple shapes for object files: boxes, cylinders, spheres, cones, wedges, capsules,
// lathed profiles, quads and single triangles (the dock markers), centred on a point, with outward vertex normals (for the
// lighting) and texture coordinates from 0 to 1. Triangles are wound so that the game's face
// normal, (P2 - P0) x (P1 - P0), points into the object, away from the side the face is seen
// from: the game keeps a face whose normal points away from the eye, and the device then sees
// it clockwise, which counter-clockwise culling keeps. A single triangle keeps its corners as
// given.
#pragma once

#include <vector>

#include "tools/writers/ox_writer.h"

struct Vec3 {
    float x, y, z;
};

// Sizes are full sizes along x, y and z.
OxMesh BoxMesh(const std::string& name, Vec3 size, Vec3 at = {0, 0, 0});
// Upright along y: radius, height and the number of segments around (at least 3).
OxMesh CylinderMesh(const std::string& name, float radius, float height, int segments, Vec3 at = {0, 0, 0});
// Rings from pole to pole (at least 2) and segments around (at least 3).
OxMesh SphereMesh(const std::string& name, float radius, int rings, int segments, Vec3 at = {0, 0, 0});
// Upright along y: the base disc of that radius at the bottom, the apex at the top.
OxMesh ConeMesh(const std::string& name, float radius, float height, int segments, Vec3 at = {0, 0, 0});
// A box whose top slopes: full height along its back (-z) face, none along its front (+z) edge.
// A negative size mirrors it along that axis.
OxMesh WedgeMesh(const std::string& name, Vec3 size, Vec3 at = {0, 0, 0});
// Upright along y: a cylinder with a half sphere at each end, `length` long from tip to tip
// (at least twice the radius).
OxMesh CapsuleMesh(const std::string& name, float radius, float length, int segments, Vec3 at = {0, 0, 0});
// A profile of points (radius, height) turned about the y axis through `at`. An end off the axis
// is closed with a flat cap; a bend of less than 60 degrees between two stretches is shaded
// smooth. The profile may run up or down: the faces look away from the solid either way.
struct LathePoint {
    float r, y;
};
OxMesh LatheMesh(const std::string& name, const std::vector<LathePoint>& profile, int segments,
                 Vec3 at = {0, 0, 0});
// Flat in the x-z plane, facing up.
OxMesh QuadMesh(const std::string& name, float width, float depth, Vec3 at = {0, 0, 0});
// One triangle with its corners in the given order.
OxMesh TriangleMesh(const std::string& name, Vec3 a, Vec3 b, Vec3 c);
// The dock marker the model type finds: a right-angled triangle whose right angle lies at the
// dock point, its longer leg (1 long) along the dock's direction and its shorter (0.5 long)
// along its up direction. Both directions are normalised here.
OxMesh DockMarkerMesh(int dock, Vec3 at, Vec3 dir, Vec3 up);
