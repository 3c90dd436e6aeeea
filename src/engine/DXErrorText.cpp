/*
 * Translates result codes of the drawing layer into readable text and writes them to the debug
 * log. One constant table holds a code, its symbol and a sentence per row, and Find is the single
 * way into it. GetDXErrorText and GetDXErrorName are thin lookups that differ in what they return
 * for an unknown code. TraceDXError builds a log line from the text and puts a banner before the
 * first one; the flag behind that banner is the only state kept between calls, and
 * ResetDXErrorTrace clears it.
 */
#include "engine/DXErrorText.h"

#include "platform/Log.h"

namespace {

// One line of the table. The code is the search key, and the two strings are handed out by the
// public lookups as they stand. They point at literals, so they stay valid for the whole run, need
// no copy and must not be freed. Adding a row means giving all three fields, because a null text
// would end up as a string argument in TraceDXError.
struct ErrorRow {
    // Compared for exact equality, so a row matches a single value and never a range or a family
    // of codes.
    HRESULT code;
    // The symbolic constant, returned by GetDXErrorName and not used in the trace line.
    const char* name;
    // The sentence that ends up in the log. Many of the D3D and D3DRM rows simply repeat their
    // symbol here, so for those codes the trace line shows a constant's name instead of an
    // explanation.
    const char* text;
};

using namespace dxcode;

// Codes of the drawing layer in ascending order of value.
const ErrorRow kRows[] = {
    { DD_OK, "DD_OK", "No error." },
    { DDERR_UNSUPPORTED, "DDERR_UNSUPPORTED", "Action not supported." },
    { DDERR_GENERIC, "DDERR_GENERIC", "Generic failure." },
    { DDERR_OUTOFMEMORY, "DDERR_OUTOFMEMORY", "DirectDraw does not have enough memory to perform the operation." },
    { DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS",
        "One or more of the parameters passed to the function are incorrect." },
    { Draw(5), "DDERR_ALREADYINITIALIZED", "This object is already initialized." },
    { Draw(10), "DDERR_CANNOTATTACHSURFACE", "This surface can not be attached to the requested surface." },
    { Draw(20), "DDERR_CANNOTDETACHSURFACE", "This surface can not be detached from the requested surface." },
    { Draw(40), "DDERR_CURRENTLYNOTAVAIL", "Support is currently not available." },
    { Draw(55), "DDERR_EXCEPTION", "An exception was met while performing the requested operation." },
    { Draw(90), "DDERR_HEIGHTALIGN", "The height of the rectangle is not a multiple of the required alignment." },
    { Draw(95), "DDERR_INCOMPATIBLEPRIMARY", "The requested primary surface does not match the existing one." },
    { Draw(100), "DDERR_INVALIDCAPS", "One or more of the capability bits passed to the callback are incorrect." },
    { Draw(110), "DDERR_INVALIDCLIPLIST", "The clip list is not supported." },
    { Draw(120), "DDERR_INVALIDMODE", "The display mode is not supported." },
    { Draw(130), "DDERR_INVALIDOBJECT", "An invalid object was passed to the function." },
    { Draw(145), "DDERR_INVALIDPIXELFORMAT", "The pixel format was invalid." },
    { Draw(150), "DDERR_INVALIDRECT", "The rectangle given was invalid." },
    { Draw(160), "DDERR_LOCKEDSURFACES", "The operation needs unlocked surfaces, and one or more are locked." },
    { Draw(170), "DDERR_NO3D", "There is no 3D present." },
    { Draw(180), "DDERR_NOALPHAHW",
        "Operation could not be carried out because there is no alpha accleration hardware present or available." },
    { Draw(205), "DDERR_NOCLIPLIST", "No clip list is available." },
    { Draw(210), "DDERR_NOCOLORCONVHW", "There is no hardware to convert colours." },
    { Draw(212), "DDERR_NOCOOPERATIVELEVELSET", "The cooperative level has not been set." },
    { Draw(215), "DDERR_NOCOLORKEY", "Surface doesn't currently have a color key" },
    { Draw(220), "DDERR_NOCOLORKEYHW", "There is no hardware support for the destination colour key." },
    { Draw(225), "DDERR_NOEXCLUSIVEMODE", "The operation needs exclusive mode, which is not set." },
    { Draw(230), "DDERR_NOFLIPHW", "Flipping visible surfaces is not supported." },
    { Draw(240), "DDERR_NOGDI", "There is no GDI present." },
    { Draw(250), "DDERR_NOMIRRORHW",
        "Operation could not be carried out because there is no hardware present or available." },
    { Draw(255), "DDERR_NOTFOUND", "The requested item was not found." },
    { Draw(260), "DDERR_NOOVERLAYHW", "There is no overlay hardware present or available." },
    { Draw(280), "DDERR_NORASTEROPHW", "There is no hardware for the requested raster operation." },
    { Draw(290), "DDERR_NOROTATIONHW", "There is no rotation hardware present or available." },
    { Draw(310), "DDERR_NOSTRETCHHW", "There is no hardware support for stretching." },
    { Draw(316), "DDERR_NOT4BITCOLOR", "The surface does not use a 4-bit colour palette." },
    { Draw(317), "DDERR_NOT4BITCOLORINDEX", "The surface does not use a 4-bit colour index palette." },
    { Draw(320), "DDERR_NOT8BITCOLOR", "The surface does not use an 8-bit colour palette." },
    { Draw(330), "DDERR_NOTEXTUREHW", "There is no texture mapping hardware present or available." },
    { Draw(335), "DDERR_NOVSYNCHW", "There is no hardware support for vertical blank operations." },
    { Draw(340), "DDERR_NOZBUFFERHW", "There is no hardware support for Z buffers." },
    { Draw(350), "DDERR_NOZOVERLAYHW", "The overlay surfaces cannot be Z layered by the hardware." },
    { Draw(360), "DDERR_OUTOFCAPS", "The hardware needed for the operation is already in use." },
    { Draw(380), "DDERR_OUTOFVIDEOMEMORY", "DirectDraw does not have enough memory to perform the operation." },
    { Draw(382), "DDERR_OVERLAYCANTCLIP", "The hardware does not support clipped overlays." },
    { Draw(384), "DDERR_OVERLAYCOLORKEYONLYONEACTIVE", "Can only have ony color key active at one time for overlays." },
    { Draw(387), "DDERR_PALETTEBUSY", "The palette is busy: it is locked by another thread." },
    { Draw(400), "DDERR_COLORKEYNOTSET", "No source colour key has been set." },
    { Draw(410), "DDERR_SURFACEALREADYATTACHED",
        "This surface is already attached to the surface it is being attached to." },
    { Draw(420), "DDERR_SURFACEALREADYDEPENDENT",
        "This surface is already a dependency of the surface it is being made one of." },
    { Draw(430), "DDERR_SURFACEBUSY", "Access to the surface is refused because it is locked by another thread." },
    { Draw(435), "DDERR_SURFACEISOBSCURED", "Access to the surface is refused because it is obscured." },
    { Draw(450), "DDERR_SURFACELOST",
        "Access to this surface is being refused because the surface memory is gone. The DirectDrawSurface object "
        "representing this surface should have Restore called on it." },
    { Draw(460), "DDERR_SURFACENOTATTACHED", "The requested surface is not attached." },
    { Draw(470), "DDERR_TOOBIGHEIGHT", "The requested height is too large." },
    { Draw(480), "DDERR_TOOBIGSIZE", "The requested size is too large." },
    { Draw(490), "DDERR_TOOBIGWIDTH", "The requested width is too large." },
    { Draw(510), "DDERR_UNSUPPORTEDFORMAT", "The pixel format is not supported." },
    { Draw(520), "DDERR_UNSUPPORTEDMASK", "The colour mask of the pixel format is not supported." },
    { Draw(537), "DDERR_VERTICALBLANKINPROGRESS", "A vertical blank is in progress." },
    { Draw(540), "DDERR_WASSTILLDRAWING",
        "Informs DirectDraw that the previous Blt which is transfering information to or from this Surface is "
        "incomplete." },
    { Draw(560), "DDERR_XALIGN", "The rectangle was not horizontally aligned on the required boundary." },
    { Draw(561), "DDERR_INVALIDDIRECTDRAWGUID", "The device identifier passed in is not a known driver." },
    { Draw(562), "DDERR_DIRECTDRAWALREADYCREATED", "A drawing object for this driver has already been created." },
    { Draw(563), "DDERR_NODIRECTDRAWHW", "There is no hardware-only drawing support." },
    { Draw(564), "DDERR_PRIMARYSURFACEALREADYEXISTS", "This process has already created a primary surface." },
    { Draw(565), "DDERR_NOEMULATION", "Software emulation is not available." },
    { Draw(566), "DDERR_REGIONTOOSMALL", "The region passed for the clip list is too small." },
    { Draw(567), "DDERR_CLIPPERISUSINGHWND", "The clipper is already watching a window for its clip list." },
    { Draw(568), "DDERR_NOCLIPPERATTACHED", "No clipper is attached to the surface." },
    { Draw(569), "DDERR_NOHWND", "The cooperative level has not been set with a window." },
    { Draw(570), "DDERR_HWNDSUBCLASSED", "The window has been subclassed and cannot be restored." },
    { Draw(571), "DDERR_HWNDALREADYSET",
        "The window of the cooperative level cannot be changed while surfaces exist." },
    { Draw(572), "DDERR_NOPALETTEATTACHED", "No palette is attached to the surface." },
    { Draw(573), "DDERR_NOPALETTEHW", "There is no hardware support for 16 or 256 colour palettes." },
    { Draw(574), "DDERR_BLTFASTCANTCLIP", "A fast blit cannot be done to a surface with a clipper attached." },
    { Draw(575), "DDERR_NOBLTHW", "There is no blitting hardware present or available." },
    { Draw(576), "DDERR_NODDROPSHW", "There is no hardware for the requested raster operation." },
    { Draw(577), "DDERR_OVERLAYNOTVISIBLE", "The overlay is hidden." },
    { Draw(578), "DDERR_NOOVERLAYDEST", "The overlay has not been given a destination." },
    { Draw(579), "DDERR_INVALIDPOSITION", "The overlay's position on the destination is not allowed." },
    { Draw(580), "DDERR_NOTAOVERLAYSURFACE", "The surface is not an overlay surface." },
    { Draw(581), "DDERR_EXCLUSIVEMODEALREADYSET", "Exclusive mode has already been set." },
    { Draw(582), "DDERR_NOTFLIPPABLE", "The surface is not part of a flipping chain." },
    { Draw(583), "DDERR_CANTDUPLICATE",
        "Primary and 3D surfaces, and implicitly created surfaces, cannot be duplicated." },
    { Draw(584), "DDERR_NOTLOCKED", "The surface was not locked, so it cannot be unlocked." },
    { Draw(585), "DDERR_CANTCREATEDC", "No device context can be made for the surface." },
    { Draw(586), "DDERR_NODC", "The surface has no device context." },
    { Draw(587), "DDERR_WRONGMODE", "The surface was made in another display mode and cannot be restored." },
    { Draw(588), "DDERR_IMPLICITLYCREATED", "The surface was made implicitly and cannot be restored." },
    { Draw(589), "DDERR_NOTPALETTIZED", "The surface is not palettised." },
    { Draw(700), "D3DERR_BADMAJORVERSION", "D3DERR_BADMAJORVERSION" },
    { Draw(701), "D3DERR_BADMINORVERSION", "D3DERR_BADMINORVERSION" },
    { Draw(702), "D3DERR_EXECUTE_CREATE_FAILED", "D3DERR_EXECUTE_CREATE_FAILED" },
    { Draw(703), "D3DERR_EXECUTE_DESTROY_FAILED", "D3DERR_EXECUTE_DESTROY_FAILED" },
    { Draw(704), "D3DERR_EXECUTE_LOCK_FAILED", "D3DERR_EXECUTE_LOCK_FAILED" },
    { Draw(705), "D3DERR_EXECUTE_UNLOCK_FAILED", "D3DERR_EXECUTE_UNLOCK_FAILED" },
    { Draw(706), "D3DERR_EXECUTE_LOCKED", "D3DERR_EXECUTE_LOCKED" },
    { Draw(707), "D3DERR_EXECUTE_NOT_LOCKED", "D3DERR_EXECUTE_NOT_LOCKED" },
    { Draw(708), "D3DERR_EXECUTE_FAILED", "D3DERR_EXECUTE_FAILED" },
    { Draw(709), "D3DERR_EXECUTE_CLIPPED_FAILED", "D3DERR_EXECUTE_CLIPPED_FAILED" },
    { Draw(710), "D3DERR_TEXTURE_NO_SUPPORT", "D3DERR_TEXTURE_NO_SUPPORT" },
    { Draw(711), "D3DERR_TEXTURE_CREATE_FAILED", "D3DERR_TEXTURE_CREATE_FAILED" },
    { Draw(712), "D3DERR_TEXTURE_DESTROY_FAILED", "D3DERR_TEXTURE_DESTROY_FAILED" },
    { Draw(713), "D3DERR_TEXTURE_LOCK_FAILED", "D3DERR_TEXTURE_LOCK_FAILED" },
    { Draw(714), "D3DERR_TEXTURE_UNLOCK_FAILED", "D3DERR_TEXTURE_UNLOCK_FAILED" },
    { Draw(715), "D3DERR_TEXTURE_LOAD_FAILED", "D3DERR_TEXTURE_LOAD_FAILED" },
    { Draw(716), "D3DERR_TEXTURE_LOCKED", "D3DERR_TEXTURELOCKED" },
    { Draw(717), "D3DERR_TEXTURE_NOT_LOCKED", "D3DERR_TEXTURE_NOT_LOCKED" },
    { Draw(718), "D3DERR_MATRIX_CREATE_FAILED", "D3DERR_MATRIX_CREATE_FAILED" },
    { Draw(719), "D3DERR_MATRIX_DESTROY_FAILED", "D3DERR_MATRIX_DESTROY_FAILED" },
    { Draw(720), "D3DERR_MATRIX_SETDATA_FAILED", "D3DERR_MATRIX_SETDATA_FAILED" },
    { Draw(721), "D3DERR_SETVIEWPORTDATA_FAILED", "D3DERR_SETVIEWPORTDATA_FAILED" },
    { Draw(722), "D3DERR_MATERIAL_CREATE_FAILED", "D3DERR_MATERIAL_CREATE_FAILED" },
    { Draw(723), "D3DERR_MATERIAL_DESTROY_FAILED", "D3DERR_MATERIAL_DESTROY_FAILED" },
    { Draw(724), "D3DERR_MATERIAL_SETDATA_FAILED", "D3DERR_MATERIAL_SETDATA_FAILED" },
    { Draw(725), "D3DERR_LIGHT_SET_FAILED", "D3DERR_LIGHT_SET_FAILED" },
    { Draw(727), "D3DERR_NOCURRENTVIEWPORT", "NOCURRENTVIEWPORT" },
    { Draw(781), "D3DRMERR_BADOBJECT", "D3DRMERR_BADOBJECT" },
    { Draw(782), "D3DRMERR_BADTYPE", "D3DRMERR_BADTYPE" },
    { Draw(783), "D3DRMERR_BADALLOC", "D3DRMERR_BADALLOC" },
    { Draw(784), "D3DRMERR_FACEUSED", "D3DRMERR_FACEUSED" },
    { Draw(785), "D3DRMERR_NOTFOUND", "D3DRMERR_NOTFOUND" },
    { Draw(786), "D3DRMERR_NOTDONEYET", "D3DRMERR_NOTDONEYET" },
    { Draw(787), "D3DRMERR_FILENOTFOUND", "The file was not found." },
    { Draw(788), "D3DRMERR_BADFILE", "D3DRMERR_BADFILE" },
    { Draw(789), "D3DRMERR_BADDEVICE", "D3DRMERR_BADDEVICE" },
    { Draw(790), "D3DRMERR_BADVALUE", "D3DRMERR_BADVALUE" },
    { Draw(791), "D3DRMERR_BADMAJORVERSION", "D3DRMERR_BADMAJORVERSION" },
    { Draw(792), "D3DRMERR_BADMINORVERSION", "D3DRMERR_BADMINORVERSION" },
    { Draw(793), "D3DRMERR_UNABLETOEXECUTE", "D3DRMERR_UNABLETOEXECUTE" },
};
// Pins the number of rows, so that a line lost or added by accident stops the build. Whoever
// changes the table on purpose has to change this number with it. The check covers the count
// alone: a wrong code or two rows with the same code would still compile.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 131);

// Whether a line has been traced since the program started or since the last ResetDXErrorTrace. It
// is shared by all callers of TraceDXError, so the banner appears once per run and not once per
// context.
bool traced = false;

// Returns the row for a code, or null when the table has none, and both callers have to test for
// that. The pointer leads into the constant table itself, so it stays valid and nothing is copied.
// Draw(150), for example, leads to the row named DDERR_INVALIDRECT, while Draw(726) falls between
// the rows for 725 and 727 and yields null.
const ErrorRow* Find(HRESULT code)
{
    // Goes through the rows from the top and stops at the first match. The search does not depend
    // on the ascending order, so a misplaced row would still be found; a switch to a binary search
    // would make that order a requirement. If two rows had the same code, the lower one could
    // never be returned.
    for (const ErrorRow& row : kRows)
        if (row.code == code)
            return &row;
    return nullptr;
}

} // namespace

// Gives a sentence for whatever code comes in, so the result can go straight into a format
// string's %s without a null test. Success is a row like the others: DD_OK gives "No error.". An
// unknown code gives a fixed sentence that does not contain its value, so a caller who needs the
// number has to print it as well.
const char* GetDXErrorText(HRESULT code)
{
    const ErrorRow* row = Find(code);
    return row ? row->text : "Unrecognized error value.";
}

// Gives the symbol of a code, such as "DDERR_SURFACELOST" for Draw(450). Unlike GetDXErrorText it
// returns null for an unknown code, which lets a caller tell a listed code from an unlisted one,
// but also means the result must be tested before it is printed.
const char* GetDXErrorName(HRESULT code)
{
    const ErrorRow* row = Find(code);
    return row ? row->name : nullptr;
}

// Writes one log line made of the context, " : " and the error text. With context "Blt" and
// Draw(255) that is "Blt : The requested item was not found.". The code is not filtered, so
// passing DD_OK logs a line too; callers who want failures alone must test first. A null context
// is printed as an empty string and the line then begins with the separator.
void TraceDXError(HRESULT code, const char* context)
{
    // Chosen before the flag is set in the next statement; the other way round the banner would
    // never be printed. The banner carries its own line breaks, so the first message still starts
    // on a fresh line beneath it, and later calls put an empty string in the same place.
    const char* prefix = traced ? "" : "NEW RUN\n---------\n";
    traced = true;
    // Context and text are passed as arguments and not as the format, so a percent sign in either
    // is printed as it is.
    platform::DebugPrintf("%s%s : %s\n", prefix, context ? context : "", GetDXErrorText(code));
}

// Makes the next TraceDXError start with the banner again, as at program start. It writes nothing
// itself and leaves lines already logged alone, so calling it twice in a row has the same effect
// as calling it once.
void ResetDXErrorTrace()
{
    traced = false;
}
