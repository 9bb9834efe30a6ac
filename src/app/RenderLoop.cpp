/*
 * Decides once at start-up whether Qt Quick should use the basic render loop. It does nothing when
 * a loop, scene-graph backend or non-OpenGL RHI is already chosen, or when the platform has no
 * windows. Otherwise it reads GL_RENDERER through a temporary context on an offscreen surface and
 * sets QSG_RENDER_LOOP=basic when isSoftwareRasterizer matches.
 */
#include "app/RenderLoop.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QRegularExpression>

namespace RenderLoop {

bool isSoftwareRasterizer(const QString& renderer)
{
    // Compiled once; \b keeps the driver names from matching inside longer words.
    static const QRegularExpression software(QStringLiteral(R"(\b(llvmpipe|softpipe|swrast)\b|software rasterizer)"),
                                             QRegularExpression::CaseInsensitiveOption);
    return software.match(renderer).hasMatch();
}

QString chooseForThisSystem()
{
    const QString rhi = qEnvironmentVariable("QSG_RHI_BACKEND");
    // An unset RHI backend, or one starting with "opengl", counts as OpenGL; "vulkan" returns
    // empty at once.
    if (qEnvironmentVariableIsSet("QSG_RENDER_LOOP") || !QQuickWindow::sceneGraphBackend().isEmpty()
        || qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || !(rhi.isEmpty() || rhi.startsWith(QLatin1String("opengl"))))
        return {};
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {};
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = text ? QString::fromUtf8(text) : QString();
    context.doneCurrent();
    if (isSoftwareRasterizer(renderer))
        qputenv("QSG_RENDER_LOOP", "basic");
    return renderer;
}

} // namespace RenderLoop
