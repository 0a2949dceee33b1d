#include "platform/mediaengine.h"

#include <stdexcept>

// Placeholder until the libmpv engine lands.
std::unique_ptr<MediaEngine> createMpvEngine()
{
    throw std::runtime_error("libmpv engine not built yet");
}
