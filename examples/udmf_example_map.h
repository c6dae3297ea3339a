// The example's first map, a lit UDMF map, as the text of its TEXTMAP lump.
#pragma once

#include <string>

// Three rooms in a row: a hall with a glowing wall and a floating 3D-floor
// slab, a sky court with a glowing nukage pit under a spot light, and a
// higher sky yard whose floor slopes up to the east; coloured point lights,
// a player start, and the slab's control sector off to the side. Written in
// `nameSpace`, one that turns on line specials (the 3D floor needs them).
std::string UdmfExampleTextMap(const std::string& nameSpace = "Orvane");
