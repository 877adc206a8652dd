#include "graphs/surface_support.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace fenrola {

namespace {

bool No3dAsked() {
    return !qEnvironmentVariableIsEmpty("FENROLA04_NO_3D");
}

// Platforms that draw into memory only give no context worth trying; some would abort.
bool MemoryPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

std::optional<SurfaceSupport>& Asked() {
    static std::optional<SurfaceSupport> asked;
    return asked;
}

#ifdef FENROLA_SURFACE
// GL_RENDERER of a context made current here, nullopt where none can be.
std::optional<QString> RendererHere() {
    if (MemoryPlatform()) return std::nullopt;
    QOpenGLContext context;
    if (!context.create()) return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return std::nullopt;
    const auto* name = context.functions()->glGetString(GL_RENDERER);
    QString renderer = name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
    context.doneCurrent();
    return renderer;
}
#endif

}  // namespace

bool SoftwareRenderer(QStringView renderer) {
    // Mesa's names: "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "swrast" or, for the
    // classic swrast driver, "Software Rasterizer". A Radeon's "LLVM" is its compiler.
    static constexpr QStringView kSoftware[] = {u"llvmpipe", u"softpipe", u"swrast",
                                                u"software rasterizer"};
    if (renderer.trimmed().isEmpty()) return true;
    for (const QStringView name : kSoftware)
        if (renderer.contains(name, Qt::CaseInsensitive)) return true;
    return false;
}

SurfaceSupport SupportFor(bool no_3d_asked, const std::optional<QString>& renderer) {
    if (no_3d_asked || !renderer) return SurfaceSupport::None;
    return SoftwareRenderer(*renderer) ? SurfaceSupport::Software : SurfaceSupport::Hardware;
}

bool SurfaceFirst(SurfaceSupport support) {
    return support == SurfaceSupport::Hardware;
}

SurfaceSupport SurfaceSupportHere() {
    if (!Asked()) {
#ifdef FENROLA_SURFACE
        // Asked for no 3-D, no context is made at all.
        const bool no_3d = No3dAsked();
        Asked() = SupportFor(no_3d, no_3d ? std::nullopt : RendererHere());
#else
        Asked() = SurfaceSupport::None;
#endif
    }
    return *Asked();
}

std::optional<SurfaceSupport> SurfaceSupportKnown() {
#ifdef FENROLA_SURFACE
    if (!Asked() && !No3dAsked() && !MemoryPlatform()) return std::nullopt;
#endif
    return SurfaceSupportHere();
}

bool SurfaceAvailable() {
    return SurfaceSupportHere() != SurfaceSupport::None;
}

}  // namespace fenrola
