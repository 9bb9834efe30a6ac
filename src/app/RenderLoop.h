#pragma once

#include <QString>

// Which render loop draws the windows. Qt Quick's threaded loop draws each
// window on a thread of its own; with OpenGL drawn by a software rasterizer
// (Mesa's llvmpipe, softpipe or swrast: a virtual X server, a machine without
// a graphics driver) two windows drawing at once (the main window while a
// scan moves it, and the tray popover) crash the rasterizer's buffer swap
// now and then, and what it corrupts can bring the process down anywhere.
// There every window is drawn on the window thread, one after the other.
//
// Main thread only.
namespace RenderLoop {

// Whether the OpenGL renderer string (GL_RENDERER) names a software rasterizer.
bool isSoftwareRasterizer(const QString& renderer);

// Asks OpenGL which renderer it uses and, for a software rasterizer, selects
// the basic (window-thread) loop. Call after the application object is made
// and before the first window; nothing when QSG_RENDER_LOOP is set, when the
// scene is not drawn with OpenGL (another Qt Quick backend) or on a platform
// without windows (offscreen). Returns the renderer string it read (empty
// when it read none).
QString chooseForThisSystem();

} // namespace RenderLoop
