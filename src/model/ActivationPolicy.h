#pragma once
// How a running application may appear: in the Dock with windows
// (regular), with windows but no Dock icon (accessory), or not at all
// (prohibited).

enum class ActivationPolicy { regular = 0, accessory = 1, prohibited = 2 };
