#include "graphs/surface_support.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QThread>
#include <memory>
#include <utility>
#include <vector>

namespace fenrola {

namespace {

std::optional<SurfaceSupport>& Asked() {
    static std::optional<SurfaceSupport> asked;
    return asked;
}

#ifdef FENROLA_SURFACE
bool No3dAsked() {
    return !qEnvironmentVariableIsEmpty("FENROLA04_NO_3D");
}

// Platforms that draw into memory only give no context worth trying; some would abort.
bool MemoryPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// GL_RENDERER of a context made current on an offscreen surface, nullopt where it cannot be. The
// surface is made on the GUI thread, as Qt requires of it.
std::optional<QString> RendererOf(QOpenGLContext& context) {
    if (!context.isValid()) return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return std::nullopt;
    const auto* name = context.functions()->glGetString(GL_RENDERER);
    QString renderer = name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
    context.doneCurrent();
    return renderer;
}

std::optional<QString> RendererHere() {
    QOpenGLContext context;
    context.create();
    return RendererOf(context);
}

// Making the first context loads the OpenGL driver: 50 to 300 ms where OpenGL is drawn in
// software, the window frozen meanwhile. Made on a worker thread instead and handed to the GUI
// thread, which reads its renderer in a few ms. Whether the platform lets a context be made
// outside the GUI thread is known only once a driver is loaded, so the worker asks that too; where
// not, it leaves the whole question to the GUI thread, which then finds the driver loaded.
class RendererQuery : public QObject {
  public:
    explicit RendererQuery(QObject* parent) : QObject(parent) {
        QThread* gui = thread();
        worker_.reset(QThread::create([this, gui] {
            if (!QOpenGLContext::supportsThreadedOpenGL()) return;
            auto context = std::make_unique<QOpenGLContext>();
            tried_ = true;
            if (!context->create()) return;
            context->moveToThread(gui);
            made_ = std::move(context);
        }));
        connect(worker_.get(), &QThread::finished, this, &RendererQuery::Answer);
        worker_->start();
    }
    ~RendererQuery() override { worker_->wait(); }

    void Add(QObject* receiver, std::function<void(SurfaceSupport)> answer) {
        waiting_.emplace_back(receiver, std::move(answer));
    }
    // The answer now, waiting for the worker if it has not finished.
    void Finish() {
        worker_->wait();
        Answer();
    }

  private:
    void Answer() {
        if (Asked()) return;
        // What the worker wrote is read after it has finished.
        Asked() = SupportFor(false, made_    ? RendererOf(*made_)
                                    : tried_ ? std::nullopt
                                             : RendererHere());
        made_.reset();
        const auto waiting = std::exchange(waiting_, {});
        for (const auto& [receiver, answer] : waiting)
            if (receiver) answer(*Asked());
        deleteLater();
    }

    std::unique_ptr<QThread> worker_;
    bool tried_ = false;  // a context was made on the worker, or failed to be
    std::unique_ptr<QOpenGLContext> made_;
    std::vector<std::pair<QPointer<QObject>, std::function<void(SurfaceSupport)>>> waiting_;
};

QPointer<RendererQuery>& Query() {
    static QPointer<RendererQuery> query;
    return query;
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
        if (no_3d || MemoryPlatform())
            Asked() = SupportFor(no_3d, std::nullopt);
        else if (Query())
            Query()->Finish();
        else
            Asked() = SupportFor(false, RendererHere());
#else
        Asked() = SurfaceSupport::None;
#endif
    }
    return *Asked();
}

void AskSurfaceSupport([[maybe_unused]] QObject* receiver,
                       std::function<void(SurfaceSupport)> answer) {
    if (const std::optional<SurfaceSupport> known = SurfaceSupportKnown()) {
        answer(*known);
        return;
    }
#ifdef FENROLA_SURFACE
    if (!Query()) Query() = new RendererQuery(qApp);
    Query()->Add(receiver, std::move(answer));
#endif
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
