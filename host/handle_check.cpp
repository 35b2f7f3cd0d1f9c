/*
 * Turns the findings into text, one line each, with the command in front: locked arguments first,
 * then blocks left behind, then notes. Argument numbers and slots are printed as stored, and an
 * empty report gives no lines.
 */
#include "handle_check.h"

namespace tavhost {

std::vector<std::string> HandleReport::lines() const {
    std::vector<std::string> out;
    for (const LockedArgument& a : locked)
        out.push_back(command + ": argument " + std::to_string(a.argument) + " left locked (slot " +
                      std::to_string(a.slot) + ", lock count " + std::to_string(a.lockCount) + ")");
    for (const LeftBlock& b : left)
        out.push_back(command + ": slot " + std::to_string(b.slot) + " left behind (tag " + std::to_string(b.tag) +
                      ", " + std::to_string(b.size) + " bytes)");
    for (const std::string& note : notes) out.push_back(command + ": " + note);
    return out;
}

}  // namespace tavhost
