#pragma once

#include <QByteArrayView>

// Whether OpenGL on the display the program runs on is drawn by the
// processor. With a software rasteriser, libmpv's own software drawing is
// cheaper in time and memory than shading through it.

// Judged without making an OpenGL context, which would load the graphics
// driver: an X server that offers neither direct rendering extension (DRI3,
// DRI2) nor NVIDIA's own gives its clients Mesa's software rasteriser, as
// does LIBGL_ALWAYS_SOFTWARE. Outside X, only the platforms without a
// graphics card count.
bool openGLLikelySoftware();

// Whether an OpenGL renderer's name (GL_RENDERER) is one of Mesa's software
// rasterisers.
bool isSoftwareRenderer(QByteArrayView renderer);
