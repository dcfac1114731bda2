#pragma once

namespace resources {
// Registers the compiled-in pictures (icons, logo, flags). Safe to call often.
void ensureLoaded();
} // namespace resources
