#pragma once

// A rigid frame in the world: three axes and an origin, optionally with the axes
// scaled. The camera and the view keep their pose in one; the cloud lighting uses
// scaled frames whose axes span a light box, so that GlobalToLocalPosition maps the
// box onto the unit cube.
//
// The rotation is kept twice: as a quaternion, the master copy that rotations compose
// into, and as the matrix (rows 0–2 the axes in world coordinates, row 3 the origin in
// metres; see math/Matrix4x4.h), from which the inverse for world-to-frame transforms
// is kept ready. Operations that only touch the quaternion (Define(Quaternion),
// RotateLinear) leave the matrix stale until the next refresh; transforms on a stale
// matrix are a caller error and are reported.
//
// World axes: x east, y north, z up. Angles in radians.

#include <iosfwd>

#include "math/Matrix4x4.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"

namespace velk::geometry {

class VelkOrientation {
public:
    // Identity rotation at the world origin.
    VelkOrientation();
    // Back to the identity rotation at the world origin, unscaled.
    void Clear();

    // Axes in world coordinates; they must be unit length and perpendicular (checked).
    // The origin becomes (0, 0, 0).
    void Define(const math::Vector3& x, const math::Vector3& y, const math::Vector3& z);
    void Define(const math::Vector3& x, const math::Vector3& y, const math::Vector3& z, const math::Vector3& origin);
    // Takes the quaternion normalised; the matrix is stale until refreshed.
    void Define(const math::Quaternion& q);
    // Takes a transform matrix as it is and derives the quaternion from it. The inverse
    // is left as it was: it follows at the next SetPosition or refresh.
    void Define(const math::Matrix4x4& m);
    VelkOrientation& operator=(const math::Matrix4x4& m);
    // Quaternion (s, x, y, z), normalised; the position is kept.
    void Define(float s, float x, float y, float z);
    // Axes from the y and z axes (x = y × z, right-handed), origin (0, 0, 0).
    void DefineFromYZ(const math::Vector3& y, const math::Vector3& z);
    // Takes the quaternion (as given) and refreshes; the position is kept.
    void SetOrientation(const math::Quaternion& q);
    // Origin in world metres.
    void SetPosition(const math::Vector3& origin);
    // Refresh, then scale the x, y and z axes by sx, sy, sz: the frame then spans a box
    // of those extents, which GlobalToLocalPosition maps onto the unit cube.
    void RescaleStatic(float sx, float sy, float sz);
    // Rebuild the matrix (unscaled) and its inverse from the quaternion, keeping the
    // origin.
    void Refresh();

    // Turn by `angle` about `axis` given in world coordinates.
    void Rotate(float angle, const math::Vector3& axis);
    // Turn by `angle` about `axis` given in the frame's own coordinates.
    void LocalRotate(float angle, const math::Vector3& axis);
    // Rotate with the small-angle quaternion: cheap for per-frame increments. Leaves
    // the matrix stale.
    void RotateLinear(float angle, const math::Vector3& axis);

    // The axes as stored (with their scales); from the quaternion, unit length, while
    // the matrix is stale.
    math::Vector3 Tx() const;
    math::Vector3 Ty() const;
    math::Vector3 Tz() const;
    void x(math::Vector3& axis) const { axis = Tx(); }
    void y(math::Vector3& axis) const { axis = Ty(); }
    void z(math::Vector3& axis) const { axis = Tz(); }
    math::Vector3 GetPosition() const;
    const math::Matrix4x4& GetMatrix() const;
    const math::Matrix4x4& GetInverseMatrix() const;
    const math::Quaternion& GetQuaternion() const { return m_Quaternion; }
    bool IsMatrixValid() const { return m_MatrixValid; }
    bool IsScaled() const { return m_Scaled; }

    // Frame to world: origin + Σ p_i·axis_i, and the same without the origin.
    void LocalToGlobalPosition(math::Vector3& out, const math::Vector3& p) const;
    void LocalToGlobalDirection(math::Vector3& out, const math::Vector3& d) const;
    // World to frame: component i = (p − origin)·axis_i / |axis_i|² (the division only
    // for a scaled frame), and the same without the origin.
    void GlobalToLocalPosition(math::Vector3& out, const math::Vector3& p) const;
    void GlobalToLocalDirection(math::Vector3& out, const math::Vector3& d) const;
    // Direction transforms that return unit vectors for unit input in a scaled frame too.
    void LocalUnitToGlobalUnit(math::Vector3& out, const math::Vector3& d) const;
    void GlobalUnitToLocalUnit(math::Vector3& out, const math::Vector3& d) const;

    // Largest axis length, and largest length among the first three rows of the
    // inverse; both 1 when unscaled.
    float GetMaxIsotropicScale() const { return m_MaxScale; }
    float GetMaxInverseIsotropicScale() const { return m_MaxInverseScale; }

    // Same rotation (exact equality of the quaternions); positions are not compared.
    bool operator==(const VelkOrientation& other) const;

    // Euler angles in radians. Aircraft: heading about the world up axis (positive
    // turns the x axis from east toward north), then pitch about the turned x axis
    // (nose = y axis up), then roll about the nose.
    static math::Quaternion QuaternionFromAircraft(float heading, float pitch, float roll);
    void DefineFromAircraftEuler(float heading, float pitch, float roll);
    // The aircraft frame pitched up a quarter turn, so that its z axis points back
    // along the line of sight: the camera convention.
    void DefineFromCameraEuler(float heading, float pitch, float roll);
    // Classical z-x-z angles: a about z, then b about the turned x axis, then c about the
    // turned z axis.
    static math::Quaternion QuaternionFromClassical(float a, float b, float c);
    void DefineFromClassicalEuler(float a, float b, float c);
    // (heading, pitch, roll) of the current matrix, heading in [−π, π]; refreshes a
    // stale matrix first.
    void GetAircraft(math::Vector3& hpr);
    // (a, b, c) of the current matrix, one of the classical triples that rebuild it.
    math::Vector3 GetClassicalFromMatrix() const;

    // The pose of frame `a` expressed in frame `b`: out's matrix maps a's coordinates to
    // b's, out's inverse maps back. A null frame counts as the world frame. Refreshes
    // stale frames first.
    friend void RelativeOrientationFrom1To2(VelkOrientation& out, VelkOrientation* a, VelkOrientation* b);

    // Binary form, 154 bytes, little-endian floats: matrix (16 floats row by row),
    // matrix-valid (1 byte), quaternion (x, y, z, s), inverse matrix (16 floats),
    // largest axis scale, largest inverse scale, scaled (1 byte). A short stream leaves
    // the fields after the break unchanged.
    friend std::ostream& operator<<(std::ostream& stream, const VelkOrientation& frame);
    friend std::istream& operator>>(std::istream& stream, VelkOrientation& frame);

private:
    // The inverse and the largest scales from the current matrix and scaled flag.
    void ComputeInverse();
    // Reports (once per call) a transform on a stale matrix.
    void CheckMatrixValid() const;

    // Field order is the frame's in-memory image that camera streams copy (160 bytes
    // with the padding after each flag).
    math::Matrix4x4 m_Matrix;
    bool m_MatrixValid;
    math::Quaternion m_Quaternion;
    math::Matrix4x4 m_Inverse;
    float m_MaxScale;
    float m_MaxInverseScale;
    bool m_Scaled;
};

static_assert(sizeof(VelkOrientation) == 160);

void RelativeOrientationFrom1To2(VelkOrientation& out, VelkOrientation* a, VelkOrientation* b);

} // namespace velk::geometry
