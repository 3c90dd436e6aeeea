#pragma once
// The widget kit of the battle screens: bitmaps with hot rectangles.
// MenuItem is one bitmap with a place on the screen; Menu adds up to 160 hot
// rectangles with commands and sub-menus; SlidingMenu is a drawer that slides
// in from a screen edge while the mouse rests on it. A hit test answers with
// the MenuCommand of the rectangle under the mouse.

#include "platform/Surface.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>

struct MenuCommand {
    int32_t id = 0; // 0: no command
    int32_t value = 0;
};

// Blit settings of an item: wait alone draws the bitmap as it is; with the key
// flag black pixels are transparent.
constexpr uint32_t kMenuBltWait = 1u << 24;
constexpr uint32_t kMenuBltKeySrc = platform::BltKeySrc;

class MenuItem {
public:
    static constexpr int kNameSize = 64;

    MenuItem() = default;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    bool Load(const char* folder, const char* fileName, int left, int top, int right, int bottom, uint32_t flags,
        bool loadNow);
    bool Release();
    bool BltFast(platform::Surface& dest) const;
    // Blits src of the bitmap to dst, both cut in place to the destination surface.
    bool Blt(platform::Surface& dest, Rect& dst, Rect& src, uint32_t flags) const;

    const platform::Surface& GetSurface() const { return surface; }
    bool HasSurface() const { return surface.IsValid(); }
    const Rect& GetDestRect() const { return destRect; }
    const Rect& GetSourceRect() const { return sourceRect; }
    uint32_t GetFlags() const { return flags; }
    const char* GetFileName() const { return fileName; }
    const char* GetFolder() const { return folder; }

protected:
    bool LoadAgain();

    platform::Surface surface;
    char fileName[kNameSize] = {};
    char folder[kNameSize] = {};
    Rect sourceRect;
    Rect destRect;
    uint32_t flags = 0;
};

class Menu : public MenuItem {
public:
    static constexpr int kMaxItems = 160;

    Menu();
    ~Menu();

    bool AddItem(int left, int top, int right, int bottom, bool hasSubMenu, int32_t id, int32_t value);
    void HitTest(int x, int y, MenuCommand& command, bool toggle);
    bool AnyOpen() const;
    void Draw();
    void CloseAll();
    void SetItemRect(int32_t id, int left, int top, int right, int bottom);
    Rect GetItemRect(int32_t id) const;

    // The owner reaches an item's sub-menu to load it and fill it.
    Menu* GetSubMenu(int index);
    bool IsSubMenuOpen(int index) const;
    void SetSubMenuOpen(int index, bool open);
    int32_t GetCount() const { return count; }

    bool open = false;

private:
    int32_t count = 0;
    std::unique_ptr<Menu> subMenus[kMaxItems];
    bool openFlags[kMaxItems] = {};
    Rect rects[kMaxItems];
    MenuCommand commands[kMaxItems];
};

class SlidingMenu : public MenuItem {
public:
    static constexpr int kMaxItems = 160;
    enum Side { Left = 0, Right = 1, Bottom = 2, Top = 3 };

    explicit SlidingMenu(int32_t side);
    ~SlidingMenu();

    bool AddItem(int left, int top, int right, int bottom, bool hasSubMenu, int32_t id, int32_t value);
    bool Draw(int mouseX, int mouseY);
    void DrawChild(const Rect& parentDrawn, float parentProgress);
    bool HitTest(int x, int y, float scale) const;
    void Click(int x, int y, MenuCommand& command, bool toggle, float& pressed);
    void CloseAll();
    bool AnyOpen() const;

    SlidingMenu* GetSubMenu(int index);
    bool IsSubMenuOpen(int index) const;
    void SetSubMenuOpen(int index, bool open);
    float GetProgress() const { return progress; }
    void SetProgress(float p) { progress = p; }
    int32_t GetCount() const { return count; }

private:
    float progress = 0.0f;
    int32_t side = 0;
    int32_t count = 0;
    std::unique_ptr<SlidingMenu> subMenus[kMaxItems];
    bool openFlags[kMaxItems] = {};
    Rect rects[kMaxItems];
    MenuCommand commands[kMaxItems];
};
