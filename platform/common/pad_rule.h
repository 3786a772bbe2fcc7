// The rule every backend's game pads follow for their analogue controls: the left stick's dead
// zone and the left trigger's threshold, in SDL's axis units (stick -32768..32767, trigger
// 0..32767). A control counts as pressed past PRESS and as let go again only below RELEASE, so a
// stick resting near the edge does not chatter. Backends whose pads report other units convert
// to these first.
#pragma once

namespace platform {

constexpr int STICK_PRESS = 12000;
constexpr int STICK_RELEASE = 9000;
constexpr int TRIGGER_PRESS = 10000;
constexpr int TRIGGER_RELEASE = 7000;

}  // namespace platform
