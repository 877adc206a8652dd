#include "graphs/surface_support.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace fenrola {

#ifdef FENROLA_SURFACE
namespace {

bool ContextWorks() {
    // Platforms that draw into memory only give no context worth trying; some would abort.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    QOpenGLContext context;
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
    context.doneCurrent();
    return true;
}

}  // namespace
#endif

bool SurfaceAvailable() {
#ifdef FENROLA_SURFACE
    static const bool available = qEnvironmentVariableIsEmpty("FENROLA04_NO_3D") && ContextWorks();
    return available;
#else
    return false;
#endif
}

}  // namespace fenrola
