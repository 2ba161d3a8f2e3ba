// Screens put back after something covered them for a while (the note entry, the
// operator's chat and shell): a rectangle of the local screen's cells is kept in a small
// image file and later copied back, or drawn again for the caller too.
//
// Image files are written beside the node's drop file, so that nodes sharing one data
// directory never paint each other's screens, and a file is only ever put back by the
// call that saved it. A file that cannot be written or read back goes to the error log
// alone: the screen concerned stays as it is and the activity goes on, for the caller
// loses nothing but a repaint.
//
// The file: left, top, right and bottom as one byte each (1-based), then the cells row by
// row from the top, each row from the left, each cell its character byte and its
// attribute byte as the local screen holds them.
#pragma once
#include <string>
#include <string_view>

// Where this node's image file called name lies.
std::string ScreenImagePath(std::string_view name);

// Writes the rectangle, corners included, of the local screen to the image file.
void SaveScreenImage(int left, int top, int right, int bottom, std::string_view name);
// Copies the image back into the local screen's cells alone and deletes the file; the
// cursor stays where it is.
void RestoreScreenImage(std::string_view name);
// Draws the image again through the door's output, so that the caller's screen gets it
// too, and deletes the file; on a local call the same as RestoreScreenImage. Meant for
// rectangles within the caller's text rows and columns 1..79, where no write wraps.
void RepaintScreenImage(std::string_view name);
// Deletes every image this call saved and has not put back: at the end of the call none
// may stay behind in the node's directory.
void DiscardScreenImages();
