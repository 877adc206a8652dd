#pragma once
// Whether a fuel map can be drawn as a 3-D surface here, and whether it is shown first: the build
// has Qt Data Visualization and the display gives an OpenGL context. Where not (no package, the
// offscreen platform, no OpenGL, or FENROLA04_NO_3D), the shaded grid stands in. Where OpenGL is
// drawn in software, OpenGL's surface costs hundreds of ms to open and every draw stalls the
// window: the grid comes first there, and the surface the technician asks for is painted without
// OpenGL.

#include <QObject>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace fenrola {

enum class SurfaceSupport {
    None,      // the grid only
    Software,  // a surface can be drawn, slowly: the grid first
    Hardware,  // a graphics processor draws it: the surface first
};

// Whether an OpenGL renderer's name (GL_RENDERER) is one of Mesa's software renderers. A name
// that could not be read counts as one: the grid is the safe guess.
bool SoftwareRenderer(QStringView renderer);
// The support for a renderer's name, nullopt where no context could be made current.
SurfaceSupport SupportFor(bool no_3d_asked, const std::optional<QString>& renderer);
// Whether the window starts with the surface rather than the grid for the maps.
bool SurfaceFirst(SurfaceSupport support);

// Here: asked once per run (a context made current on an offscreen surface), as the answer does
// not change while the program runs. From the GUI thread only. Where OpenGL is drawn in software,
// making the first context loads the driver (50 to 300 ms): this waits for it.
SurfaceSupport SurfaceSupportHere();
// The same without blocking: `answer` is called on the GUI thread, at once where known, else
// once the context has been made on a worker thread (where the platform allows it) and its
// renderer read; not after `receiver` is gone.
void AskSurfaceSupport(QObject* receiver, std::function<void(SurfaceSupport)> answer);
// The answer where it costs nothing: asked before, or no context to be tried (FENROLA04_NO_3D,
// a platform drawing into memory, no Qt Data Visualization); nullopt where the display must be
// asked.
std::optional<SurfaceSupport> SurfaceSupportKnown();
bool SurfaceAvailable();

}  // namespace fenrola
