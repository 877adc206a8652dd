#pragma once
// Whether a fuel map can be drawn as a 3-D surface here: the build has Qt Data Visualization and
// the display gives an OpenGL context. Where not (no package, the offscreen platform, no OpenGL),
// the shaded grid stands in.

namespace fenrola {

// Asked once per run: the answer does not change while the program runs.
bool SurfaceAvailable();

}  // namespace fenrola
