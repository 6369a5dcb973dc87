#include "tessaro/engine/command_engine.h"

namespace tessaro {

CommandEngine::CommandEngine(Drawing& doc, Scheduler& scheduler) : doc_(doc), scheduler_(scheduler) {}
CommandEngine::~CommandEngine() = default;

}  // namespace tessaro
