// Where a world map lands on the sphere: the pass's texture lookup read
// backwards. The pass reads texel (u, v) for a hit point P with
// u = (2 asin(P.x) / ProgramPi + 1) * 127.5 and v = (P.y + 1) * 127.5; here each
// texel gives back the point of the front of the sphere that reads it, turned
// to the place on the globe that a view puts there, and that place gives the
// pixels of an equirectangular map around it. Double precision throughout;
// nothing here touches the image's own float32 arithmetic.
#pragma once

namespace Render {

// The place at the centre of the view, in hundredths of a degree: longitude
// -18000 ... 18000 (east positive), latitude -9000 ... 9000 (north
// positive). North is up at latitude 0, and a tilt keeps the central
// meridian vertical.
struct GlobeView {
    int longitudeHundredths = 0;
    int latitudeHundredths = 0;
    bool operator==(const GlobeView &) const = default;
};

// A place on the globe in degrees: latitude -90 ... 90, longitude -180 ... 180.
struct GlobePoint {
    double latitude = 0.0;
    double longitude = 0.0;
};

// A unit vector in the pass's frame: x right, y down, z away from the viewer.
struct SpherePoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The normal of the front sphere point that the lookup sends to the centre of
// texel (column, row). Texels whose centre lies outside the sphere's disc
// give the nearest point of its rim (z = 0).
SpherePoint texelNormal(int column, int row);

// The same in a texture box of S x S texels, whose lookup takes
// half = (S - 1) / 2 for 127.5.
SpherePoint texelNormal(int column, int row, double half);

// The turn from the pass's frame to the globe for one view.
class GlobeRotation
{
public:
    explicit GlobeRotation(const GlobeView &view);

    // The place a normal of the sphere shows in this view.
    GlobePoint place(const SpherePoint &normal) const;

    // The place texel (column, row) shows in this view.
    GlobePoint texelPlace(int column, int row) const { return place(texelNormal(column, row)); }
    GlobePoint texelPlace(int column, int row, double half) const { return place(texelNormal(column, row, half)); }

    // The unit vector from the globe's centre towards a place, in the pass's
    // frame for this view: place() read backwards. The place's cosines and
    // sines in double, then each component a sum of three products, from
    // the left.
    SpherePoint normal(const GlobePoint &place) const;

private:
    // The globe's own axes (towards 0/0, towards 0/90E, towards the north
    // pole) of the viewer's right, up and line of sight back to the viewer
    double right[3];
    double up[3];
    double back[3];
};

// The four map pixels around a place in an equirectangular map of
// width x height pixels (longitude -180 ... 180 left to right, latitude
// 90 ... -90 top to bottom, each pixel's colour at its centre), and the
// bilinear weights of the right column and the lower row. Columns wrap
// around in longitude; rows stop at the top and bottom edges.
struct MapSample {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    double across = 0.0;
    double down = 0.0;
};

MapSample mapSample(const GlobePoint &place, int width, int height);

// The smallest equirectangular map, in pixels, that still gives at least two
// map pixels per texel across and two down at the centre of a side x side
// texture box, in every view (docs/numeric-model.md, "The world map's
// scale"). Double precision; each side rounded up to a whole pixel.
struct MapSize {
    int width = 0;
    int height = 0;
};

MapSize smallestUsefulMap(int side);

} // namespace Render
