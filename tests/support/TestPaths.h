#pragma once

#include <QString>

// Folders of this checkout and build, for tests that read the sources or
// keep pictures of a failure. Compiled in from one generated file, so that no
// other object of the tests carries a path of the checkout (a second checkout
// reuses the compiler cache's objects).
namespace MorvaneTest {

// The top folder of the source checkout.
QString sourceDir();
// Where tests leave screenshots and logs for a human to look at.
QString artifactsDir();

} // namespace MorvaneTest
