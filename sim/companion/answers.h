// The companion's side of the EXTIF wire: which route a message of the application
// takes, what the companion answers to each request by default, and the checks of the
// shared-memory records whose addresses a request carries. Written from the shared
// definitions, independently of the application's converters. Private to the companion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/extif/extif_defs.h"

namespace sim::answers {

// The first application route of (message id, code), or null.
const ExtifRoute* find_application_route(uint32_t message_id, uint16_t code);
// The application route of a command id and kind, or null.
const ExtifRoute* find_application_command(uint32_t cmd_id, uint32_t kind);
// The first companion route of a command id, or null.
const ExtifRoute* find_companion_route(uint32_t cmd_id);

// One message of an answer.
struct Step {
    uint32_t cmd_id;
    uint32_t message_id;
    uint16_t code;
    bool main;  // the answer proper (the one a scenario's answer verb changes)
};
// The messages that answer an application request of `cmd_id` arriving on
// `message_id`, in order; empty when the command has no answer.
std::vector<Step> answer_steps(uint32_t cmd_id, uint32_t message_id);
// Whether the application ever requests the id (answer_steps is not empty for it).
bool is_answered(uint32_t cmd_id);

// The default payload of one answer message to a request with `request` as payload.
// A request whose shared record or address does not hold up gives an answer with the
// command's error code set, and `problem` says why (for the log).
void default_payload(const Step& step, const uint8_t* request, uint8_t* out, std::string* problem);

// Checks the addresses carried by a request that has no answer; empty when good.
std::string check_unanswered(uint32_t cmd_id, const uint8_t* request);

}  // namespace sim::answers
