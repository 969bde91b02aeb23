#pragma once
// The login window's captcha image: a free file name in the per-user temporary folder and
// the decoded image written there. Call from the main thread (one counter names files).

#include <string>

// The plain path ".../vcodeimgN.jpeg"; `scaledPath` receives the name the window library
// looks for at `dpi` (above 96: ".../vcodeimgN@<dpi*100/96>.jpeg", else the plain path).
// N is the first number from the counter whose scaled file does not exist yet. "" when
// the temporary folder cannot be found.
std::wstring MakeVcodeImagePath(int dpi, std::wstring& scaledPath);

// Decodes the Base64 image and writes it to the scaled path (replacing a file, never
// through a symbolic link); returns the plain path to hand to the window library, or ""
// when the text does not decode or the file cannot be written.
std::wstring SaveVcodeImage(int dpi, const std::wstring& base64);

// Removes the image SaveVcodeImage wrote at `dpi` and returned as `plainPath` (the scaled file
// and the plain one); nothing for an empty path.
void DeleteVcodeImage(int dpi, const std::wstring& plainPath);
