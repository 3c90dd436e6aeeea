#pragma once
// Result codes of the drawing layer and their English texts for the
// diagnostics. The values keep the ascending order of the table; none of them
// is stored in a file or sent to a peer.

#include <cstdint>

using HRESULT = int32_t;

namespace dxcode {
constexpr HRESULT Code(uint32_t v)
{
    return static_cast<HRESULT>(v);
}
constexpr uint32_t kDrawBase = 0x88760000u;
constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_UNSUPPORTED = Code(0x80004001u);
constexpr HRESULT DDERR_GENERIC = Code(0x80004005u);
constexpr HRESULT DDERR_OUTOFMEMORY = Code(0x8007000Eu);
constexpr HRESULT DDERR_INVALIDPARAMS = Code(0x80070057u);
// Drawing-surface codes, then 3D device codes, then retained-scene codes.
constexpr HRESULT Draw(uint32_t n)
{
    return Code(kDrawBase + n);
}
constexpr HRESULT DDERR_ALREADYINITIALIZED = Draw(5);
constexpr HRESULT DDERR_SURFACELOST = Draw(450);
constexpr HRESULT DDERR_WASSTILLDRAWING = Draw(540);
constexpr HRESULT DDERR_NOCOLORKEY = Draw(215);
constexpr HRESULT D3DERR_BADMAJORVERSION = Draw(700);
constexpr HRESULT D3DERR_NOCURRENTVIEWPORT = Draw(700 + 27);
constexpr HRESULT D3DRMERR_BADOBJECT = Draw(781);
constexpr HRESULT D3DRMERR_FILENOTFOUND = Draw(787);
} // namespace dxcode

// The code's text, or "Unrecognized error value." for a code not in the table.
const char* GetDXErrorText(HRESULT code);
// The name the table knows the code by ("DDERR_SURFACELOST"), or null.
const char* GetDXErrorName(HRESULT code);
// One diagnostics line "<context> : <text>"; the first of the run is headed "NEW RUN".
void TraceDXError(HRESULT code, const char* context);
// Starts the run's traces afresh (tests).
void ResetDXErrorTrace();
