/*
 * Loads menu pictures, draws them into the back buffer and turns mouse positions into menu
 * commands. Both menu kinds keep parallel arrays of rectangles, commands, open flags and owned sub
 * menus, where one index means one item. The plain menu loads pictures when they are shown and
 * releases them when they are closed. The sliding menu moves in and out by a progress value that
 * each draw changes, and its sub menus can stay open only while it is fully out. Hit tests and
 * clicks change the open flags, and the next draw acts on them.
 */
#include "engine/Menu.h"

#include "engine/UiHost.h"
#include "platform/Log.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// All four edges count as inside, so rectangles 10..20 and 20..30 both contain 20.
bool Inside(const Rect& r, int x, int y)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

platform::Surface* BackBuffer()
{
    return engine::Ui().backBuffer;
}

} // namespace

// Stores the names, rectangle and flags before anything can fail, so a later LoadAgain can repeat
// the load. With loadNow false that is all it does. Names too long for their buffers are cut and
// still end in 0.
bool MenuItem::Load(
    const char* folderName, const char* file, int left, int top, int right, int bottom, uint32_t bltFlags, bool loadNow)
{
    std::snprintf(folder, sizeof(folder), "%s", folderName ? folderName : "");
    std::snprintf(fileName, sizeof(fileName), "%s", file ? file : "");
    destRect = Rect { left, top, right, bottom };
    flags = bltFlags;
    if (!loadNow)
        return true;

    // Compares the last three characters with BMP, ignoring case: for "Panel.bmp" these are
    // indexes 6 to 8. Shorter names fail. The cast matters because toupper is undefined for
    // negative char values.
    const size_t length = std::strlen(fileName);
    bool isBmp = length >= 3;
    for (size_t i = length >= 3 ? length - 3 : 0; isBmp && i < length; ++i)
        isBmp = std::toupper(static_cast<unsigned char>(fileName[i])) == "BMP"[i - (length - 3)];
    if (!isBmp) {
        // Any other type counts as success but loads nothing, so true does not prove that a
        // picture is present.
        platform::DebugOutput("Menu.cpp: Trying to load a jpeg! Aborting (if debug)\n");
        return true;
    }

    const std::string path = std::string(folder) + "\\" + fileName;
    // Loads into a local surface first, so a failed read leaves the current picture and source
    // rectangle as they were.
    platform::Surface picture;
    if (!engine::UiLoadBitmap(path, picture)) {
        platform::DebugPrintf("MenuItem::Load() - could not read \"%s\"\n", path.c_str());
        // With no window to show a box on (headless runs, tests) the load error is only logged.
        if (engine::Ui().messageBox)
            engine::Ui().messageBox(fileName, "Menu Load Error");
        return false;
    }
    surface = std::move(picture);
    sourceRect = Rect { 0, 0, surface.Width(), surface.Height() };
    return true;
}

bool MenuItem::LoadAgain()
{
    // Load writes into folder and fileName with snprintf, whose source and target must not
    // overlap, so it is given copies.
    char savedFolder[kNameSize];
    char savedFile[kNameSize];
    std::memcpy(savedFolder, folder, sizeof(folder));
    std::memcpy(savedFile, fileName, sizeof(fileName));
    return Load(savedFolder, savedFile, destRect.left, destRect.top, destRect.right, destRect.bottom, flags, true);
}

// Drops only the picture; the names, rectangle and flags stay, which is what lets LoadAgain bring
// it back.
bool MenuItem::Release()
{
    surface.Release();
    return true;
}

bool MenuItem::BltFast(platform::Surface& dest) const
{
    // Only the top-left corner of destRect is used, so the picture is not scaled to the rectangle.
    if (!surface.IsValid())
        return false;
    return dest.BltFast(destRect.left, destRect.top, surface, nullptr, 0);
}

// Changes the caller's dst and src, even when there is no picture to draw, and SlidingMenu::Draw
// later hands the cut dst to its sub menus.
bool MenuItem::Blt(platform::Surface& dest, Rect& dst, Rect& src, uint32_t bltFlags) const
{
    // Cut at the destination's edges, moving the source edge by as many pixels, so nothing is squeezed.
    if (dst.left < 0) {
        // A dst.left of -10 moves src.left 10 pixels right. This one-for-one shift fits only
        // rectangles drawn at equal size.
        src.left -= dst.left;
        dst.left = 0;
    }
    if (dst.right > dest.Width()) {
        src.right -= dst.right - dest.Width();
        dst.right = dest.Width();
    }
    if (dst.top < 0) {
        src.top -= dst.top;
        dst.top = 0;
    }
    if (dst.bottom > dest.Height()) {
        src.bottom -= dst.bottom - dest.Height();
        dst.bottom = dest.Height();
    }
    if (!surface.IsValid())
        return false;
    // This exact flag value selects the fast copy, which takes its size from src; in the other
    // case only the colour-key bit is passed on.
    if (bltFlags == kMenuBltWait)
        return dest.BltFast(dst.left, dst.top, surface, &src, 0);
    return dest.Blt(&dst, surface, &src, bltFlags & kMenuBltKeySrc);
}

Menu::Menu() = default;
Menu::~Menu() = default;

bool Menu::AddItem(int left, int top, int right, int bottom, bool hasSubMenu, int32_t id, int32_t value)
{
    // A full menu refuses the item and stays unchanged.
    if (count >= kMaxItems)
        return false;
    rects[count] = Rect { left, top, right, bottom };
    commands[count] = MenuCommand { id, value };
    openFlags[count] = false;
    // The sub menu starts empty; the caller fills it through GetSubMenu.
    if (hasSubMenu)
        subMenus[count] = std::make_unique<Menu>();
    ++count;
    return true;
}

// Leaves command untouched when nothing is hit, so the caller must set it beforehand. If hit
// rectangles overlap, the later item wins unless the earlier one has just opened its sub menu.
void Menu::HitTest(int x, int y, MenuCommand& command, bool toggle)
{
    for (int i = 0; i < count; ++i) {
        // An open sub menu takes the hit in place of its item, so clicking that item again does
        // not close it.
        if (subMenus[i] && openFlags[i]) {
            subMenus[i]->HitTest(x, y, command, toggle);
            continue;
        }
        // While any sub menu is open the other items are dead. This also stops later items from
        // reacting to the click that has just opened one.
        if (Inside(rects[i], x, y) && !AnyOpen()) {
            if (subMenus[i] && toggle)
                openFlags[i] = !openFlags[i];
            command = commands[i];
        }
    }
}

bool Menu::AnyOpen() const
{
    for (int i = 0; i < count; ++i)
        if (subMenus[i] && openFlags[i])
            return true;
    return false;
}

void Menu::Draw()
{
    // The back buffer may be null; pictures are still loaded and released then, but nothing is
    // drawn.
    platform::Surface* back = BackBuffer();
    if (open) {
        if (!surface.IsValid())
            LoadAgain();
        if (back)
            BltFast(*back);
    } else {
        Release();
    }
    for (int i = 0; i < count; ++i) {
        if (!subMenus[i])
            continue;
        // Sub menus follow openFlags alone, whether or not this menu's own picture is open.
        if (openFlags[i]) {
            if (!subMenus[i]->HasSurface())
                subMenus[i]->LoadAgain();
            if (back)
                subMenus[i]->BltFast(*back);
        } else {
            subMenus[i]->Release();
        }
    }
}

// Goes down through all levels, so a reopened sub menu does not show old nested ones. Pictures
// stay loaded until a draw releases them.
void Menu::CloseAll()
{
    for (int i = 0; i < count; ++i) {
        openFlags[i] = false;
        if (subMenus[i])
            subMenus[i]->CloseAll();
    }
}

// Moves every item with this id, whereas GetItemRect reports only the first; an unknown id changes
// nothing.
void Menu::SetItemRect(int32_t id, int left, int top, int right, int bottom)
{
    for (int i = 0; i < count; ++i)
        if (commands[i].id == id)
            rects[i] = Rect { left, top, right, bottom };
}

Rect Menu::GetItemRect(int32_t id) const
{
    for (int i = 0; i < count; ++i)
        if (commands[i].id == id)
            return rects[i];
    return Rect {};
}

// Null for a bad index or an item without a sub menu. The menu keeps ownership, so the pointer
// must not be deleted.
Menu* Menu::GetSubMenu(int index)
{
    return index >= 0 && index < count ? subMenus[index].get() : nullptr;
}

bool Menu::IsSubMenuOpen(int index) const
{
    return index >= 0 && index < count && openFlags[index];
}

void Menu::SetSubMenuOpen(int index, bool isOpen)
{
    // Items without a sub menu are ignored, so their flag stays false. Siblings are not closed.
    if (index >= 0 && index < count && subMenus[index])
        openFlags[index] = isOpen;
}

SlidingMenu::SlidingMenu(int32_t side)
    : side(side)
{
}

SlidingMenu::~SlidingMenu() = default;

bool SlidingMenu::AddItem(int left, int top, int right, int bottom, bool hasSubMenu, int32_t id, int32_t value)
{
    if (count >= kMaxItems)
        return false;
    rects[count] = Rect { left, top, right, bottom };
    commands[count] = MenuCommand { id, value };
    openFlags[count] = false;
    // Sub menus inherit the side, which DrawChild uses to choose the edge they attach to.
    if (hasSubMenu)
        subMenus[count] = std::make_unique<SlidingMenu>(side);
    ++count;
    return true;
}

// Call once per frame with the mouse position: each call moves the drawer by one step, so its
// speed follows the frame rate. The hover test comes first and uses the sub menus left open by the
// last frame.
bool SlidingMenu::Draw(int x, int y)
{
    const Rect& d = destRect;
    const Rect& s = sourceRect;
    bool hovered = false;
    // An open sub menu lies outside the drawer's own rectangle, so the mouse resting on it must
    // also keep the drawer out.
    if (progress != 0.0f && HitTest(x, y, 1.0f))
        hovered = true;
    else if (progress != 0.0f && Inside(d, x, y))
        hovered = true;
    else if (progress == 0.0f) {
        // While hidden only a strip of a tenth along its edge wakes the drawer.
        switch (side) {
        case Left:
            // Measured from coordinate 0: with left 0 and right 200 the strip is x 0 to 20. The
            // right side measures from its own width, so 440..640 wakes from about 620.
            hovered = x >= d.left && x <= 0.1f * d.right && y >= d.top && y <= d.bottom;
            break;
        case Right:
            hovered = x >= d.right - 0.1f * (d.right - d.left) && x <= d.right && y >= d.top && y <= d.bottom;
            break;
        case Bottom:
            hovered = y >= d.bottom - 0.1f * (d.bottom - d.top) && y <= d.bottom && x >= d.left && x <= d.right;
            break;
        case Top:
            hovered = y >= d.top && y <= 0.1f * d.bottom && x >= d.left && x <= d.right;
            break;
        default:
            break;
        }
    }
    if (hovered) {
        // Halves are exact in floating point, so the comparisons with 0 and 1 hold: 0, 0.5, 1 in
        // two draws.
        if (progress != 1.0f)
            progress += 0.5f;
    } else if (progress > 0.0f) {
        progress -= 0.5f;
        if (progress < 0.0f)
            progress = 0.0f;
    }

    const int viewportBottom = engine::Ui().viewportBottom;
    const float p = progress;
    Rect dst = d;
    Rect src = s;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    switch (side) {
    case Left:
        // Shows the picture's right-hand part at the screen edge, so it seems to slide in. At p
        // 0.5 with both widths 200 and both lefts 0, source columns 100 to 200 land on 0 to 100.
        src.left = s.right - static_cast<int>(p * sw);
        dst.right = d.left + static_cast<int>(p * dw);
        dst.bottom = viewportBottom;
        break;
    case Right:
        src.right = s.left + static_cast<int>(p * sw);
        dst.left = d.right - static_cast<int>(p * dw);
        dst.bottom = viewportBottom;
        break;
    case Bottom:
        src.bottom = s.top + static_cast<int>(p * sh);
        dst.bottom = viewportBottom;
        // Anchored to the viewport's bottom and not to destRect, so the drawer rises from there.
        dst.top = viewportBottom - static_cast<int>(p * dh);
        break;
    case Top:
        src.top = s.bottom - static_cast<int>(p * sh);
        dst.bottom = d.top + static_cast<int>(p * dh);
        break;
    default:
        break;
    }
    bool drawn = false;
    if (platform::Surface* back = BackBuffer())
        drawn = Blt(*back, dst, src, flags);
    // Must come before the sub menus are drawn: a drawer that is not fully out closes them, so
    // they are drawn only at full progress.
    if (progress < 1.0f)
        CloseAll();
    for (int i = 0; i < count; ++i)
        if (subMenus[i] && openFlags[i])
            subMenus[i]->DrawChild(dst, progress);
    return drawn;
}

void SlidingMenu::DrawChild(const Rect& parent, float parentProgress)
{
    progress = parentProgress;
    const Rect& d = destRect;
    const Rect& s = sourceRect;
    const float p = progress;
    const int viewportBottom = engine::Ui().viewportBottom;
    // Vertical layout is written for a height of 480. At 600, f is 1.25, so a bottom of 400
    // becomes 500 and a height of 200 becomes 250.
    const float f = viewportBottom / 480.0f;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    const int dh = d.bottom - d.top;
    Rect dst = d;
    Rect src = s;
    switch (side) {
    case Left:
    case Right:
        dst.bottom = static_cast<int>(d.bottom * f);
        dst.top = dst.bottom - static_cast<int>(dh * p * f);
        if (side == Left) {
            // Attaches to the parent's drawn edge, so destRect's own left and right are not used.
            // The width comes from the picture and is not scaled by f.
            dst.left = parent.right;
            src.left = s.right - static_cast<int>(p * sw);
            dst.right = dst.left + static_cast<int>(p * sw);
        } else {
            dst.right = parent.left;
            src.right = s.left + static_cast<int>(p * sw);
            dst.left = dst.right - static_cast<int>(p * sw);
        }
        break;
    case Bottom:
        src.bottom = s.top + static_cast<int>(p * sh);
        dst.bottom = viewportBottom;
        dst.top = viewportBottom - static_cast<int>(dh * p * f);
        break;
    case Top:
        src.top = s.bottom - static_cast<int>(p * sh);
        dst.bottom = d.top + static_cast<int>(p * sh);
        break;
    default:
        break;
    }
    if (platform::Surface* back = BackBuffer())
        Blt(*back, dst, src, flags);
}

// Tells whether the point lies on an open sub menu at any depth. Scaling works from the bottom
// edge: bottom 400 and top 200 at scale 1.25 give 500 and 250.
bool SlidingMenu::HitTest(int x, int y, float scale) const
{
    for (int i = 0; i < count; ++i) {
        if (!subMenus[i])
            continue;
        const Rect& d = subMenus[i]->destRect;
        const int bottom = static_cast<int>(d.bottom * scale);
        const int top = static_cast<int>(bottom - (d.bottom - d.top) * scale);
        if (openFlags[i] && x >= d.left && x <= d.right && y >= top && y <= bottom)
            return true;
        if (subMenus[i]->HitTest(x, y, scale))
            return true;
    }
    return false;
}

// Items stay clickable while a sub menu is open, unlike in Menu::HitTest. The caller must preset
// command and pressed, since a miss changes neither.
void SlidingMenu::Click(int x, int y, MenuCommand& command, bool toggle, float& pressed)
{
    for (int i = 0; i < count; ++i) {
        if (Inside(rects[i], x, y)) {
            if (subMenus[i] && toggle) {
                pressed = 1.0f;
                // The state is saved before CloseAll clears it; otherwise a click on an open item
                // would always reopen it. Closing everything first leaves at most one sub menu
                // open.
                const bool wasOpen = openFlags[i];
                CloseAll();
                openFlags[i] = !wasOpen;
            }
            command = commands[i];
        }
        // A sub menu opened just above gets the same click, and its command then replaces the
        // parent's.
        if (subMenus[i] && openFlags[i])
            subMenus[i]->Click(x, y, command, toggle, pressed);
    }
}

void SlidingMenu::CloseAll()
{
    for (int i = 0; i < count; ++i) {
        openFlags[i] = false;
        if (subMenus[i])
            subMenus[i]->CloseAll();
    }
}

bool SlidingMenu::AnyOpen() const
{
    for (int i = 0; i < count; ++i)
        if (subMenus[i] && openFlags[i])
            return true;
    return false;
}

SlidingMenu* SlidingMenu::GetSubMenu(int index)
{
    return index >= 0 && index < count ? subMenus[index].get() : nullptr;
}

bool SlidingMenu::IsSubMenuOpen(int index) const
{
    return index >= 0 && index < count && openFlags[index];
}

void SlidingMenu::SetSubMenuOpen(int index, bool isOpen)
{
    if (index >= 0 && index < count && subMenus[index])
        openFlags[index] = isOpen;
}
