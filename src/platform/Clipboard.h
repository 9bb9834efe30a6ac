#pragma once

#include <functional>

// The system clipboard, for code on any thread. QClipboard belongs to the
// main thread: from another thread each call runs there while the caller
// waits; the wait ends early, with nothing done, once `gaveUp` answers true
// (asked every few milliseconds), so a worker never blocks a main thread that
// is waiting for it. Without a GUI application there is no clipboard: it
// holds nothing and clearing it does nothing.
namespace Clipboard {

using GaveUp = std::function<bool()>;

// True when the clipboard holds text (not empty) or an image.
bool holdsTextOrImage(const GaveUp& gaveUp = {});

// Empties the clipboard; true when it then holds neither text nor an image
// (an owner that fills it again at once makes this false).
bool clear(const GaveUp& gaveUp = {});

} // namespace Clipboard
