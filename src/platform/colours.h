// The eight colours as the PC numbers them (blue-green-red: 1 blue, 4 red) and as ANSI
// does (red-green-blue: 1 red, 4 blue). Swapping the outer two bits takes either order
// to the other, so one function serves both ways.
#pragma once

constexpr int OtherColourOrder(int colour) {
    constexpr int Swapped[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return Swapped[colour & 7];
}

static_assert(OtherColourOrder(1) == 4 && OtherColourOrder(OtherColourOrder(3)) == 3);
