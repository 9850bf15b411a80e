// A bare Direct2D window that frames are measured against: one bitmap scaled into the whole client, and on
// each click either that tile's rectangle redrawn through a clip or the whole client redrawn.
//
//   reference_window.exe WIDTH HEIGHT TILES_WIDE TILES_HIGH tile|whole
//
// The window has no frame and sits at the screen's top-left, so its client pixels are screen pixels.
#include <d2d1.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Shows a grid of tiles held in one bitmap and changes one tile's pixels per click. wWinMain reads
// the sizes and the mode into app, makes the factory and the window, then runs the message loop.
// windowProc passes paints to draw and left clicks to click, which updates the bitmap and then
// calls draw itself. Both go through createTarget first, which builds the target and the bitmap on
// first use and again after draw has released them.
constexpr int kTilePx = 32;

struct Reference {
    int width = 0, height = 0, tilesWide = 0, tilesHigh = 0;
    bool wholeFrames = false;
    ID2D1Factory* factory = nullptr;
    ID2D1HwndRenderTarget* target = nullptr;
    ID2D1Bitmap* bitmap = nullptr;
    std::vector<std::uint32_t> tile = std::vector<std::uint32_t>(kTilePx * kTilePx);
    unsigned clicks = 0;
};

Reference app;

// Grey tiles with a darker rim, each with a coloured bar that a click recolours.
void paintTile(std::uint32_t* pixels, int pitch, std::uint32_t bar) {
    // pitch counts pixels, not bytes, so the same loop fills a tile inside the big bitmap (pitch
    // bw) or the lone tile buffer (pitch 32).
    for (int y = 0; y < kTilePx; ++y)
        for (int x = 0; x < kTilePx; ++x) {
            const bool rim = x < 2 || y < 2 || x >= kTilePx - 2 || y >= kTilePx - 2;
            const bool onBar = y >= 13 && y < 19;
            // The rim is tested first, so the bar fills rows 13 to 18 but only columns 2 to 29.
            pixels[y * pitch + x] = rim ? 0xFF000000u : onBar ? bar : 0xFF808080u;
        }
}

bool createTarget(HWND window) {
    if (app.target) return true;
    // At 96 DPI one Direct2D unit is one pixel, so draw and click can give their rectangles in
    // pixels.
    const auto properties = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN),
        96.0f, 96.0f);
    // Retained contents keep the last frame after a present; without them a clipped redraw could
    // not rely on the pixels outside its clip.
    const auto windowProperties = D2D1::HwndRenderTargetProperties(
        window, D2D1::SizeU(static_cast<UINT32>(app.width), static_cast<UINT32>(app.height)),
        D2D1_PRESENT_OPTIONS_RETAIN_CONTENTS);
    if (FAILED(app.factory->CreateHwndRenderTarget(properties, windowProperties, &app.target))) return false;
    const int bw = app.tilesWide * kTilePx, bh = app.tilesHigh * kTilePx;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(bw) * bh);
    for (int ty = 0; ty < app.tilesHigh; ++ty)
        for (int tx = 0; tx < app.tilesWide; ++tx)
            paintTile(&pixels[static_cast<std::size_t>(ty) * kTilePx * bw + tx * kTilePx], bw, 0xFFC00000u);
    const auto bitmapProperties = D2D1::BitmapProperties(
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96.0f, 96.0f);
    return SUCCEEDED(app.target->CreateBitmap(D2D1::SizeU(static_cast<UINT32>(bw), static_cast<UINT32>(bh)),
                                              pixels.data(), static_cast<UINT32>(bw * 4), bitmapProperties,
                                              &app.bitmap));
}

// The game's direct path: black, then the bitmap scaled into the client by nearest neighbour.
void draw(HWND window, const D2D1_RECT_F* clip) {
    if (!createTarget(window)) return;
    app.target->BeginDraw();
    if (clip) app.target->PushAxisAlignedClip(*clip, D2D1_ANTIALIAS_MODE_ALIASED);
    // Clear obeys the clip, so a tile redraw blackens that tile's rectangle only.
    app.target->Clear(D2D1::ColorF(0.0f, 0.0f, 0.0f, 1.0f));
    app.target->DrawBitmap(
        app.bitmap, D2D1::RectF(0.0f, 0.0f, static_cast<float>(app.width), static_cast<float>(app.height)),
        1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
    if (clip) app.target->PopAxisAlignedClip();
    // The target's device is lost and the bitmap belongs to it, so both go; the null target makes
    // the next createTarget build them anew.
    if (app.target->EndDraw() == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
        app.bitmap->Release();
        app.bitmap = nullptr;
        app.target->Release();
        app.target = nullptr;
    }
}

void click(HWND window, int x, int y) {
    if (!createTarget(window) || x < 0 || y < 0 || x >= app.width || y >= app.height) return;
    // Integer division maps a pixel to its tile: with width 1000 and 30 tiles, x = 999 gives 29970
    // / 1000 = 29, the last column.
    const int column = x * app.tilesWide / app.width, row = y * app.tilesHigh / app.height;
    ++app.clicks;
    // The count is shared by all tiles: odd clicks paint green, even ones the starting red.
    paintTile(app.tile.data(), kTilePx, app.clicks % 2 ? 0xFF00C000u : 0xFFC00000u);
    const D2D1_RECT_U cell =
        D2D1::RectU(static_cast<UINT32>(column * kTilePx), static_cast<UINT32>(row * kTilePx),
                    static_cast<UINT32>((column + 1) * kTilePx), static_cast<UINT32>((row + 1) * kTilePx));
    app.bitmap->CopyFromMemory(&cell, app.tile.data(), kTilePx * 4);
    if (app.wholeFrames) {
        draw(window, nullptr);
        return;
    }
    // The tile's screen pixels, rounded outwards.
    const float sx = static_cast<float>(app.width) / static_cast<float>(app.tilesWide);
    const float sy = static_cast<float>(app.height) / static_cast<float>(app.tilesHigh);
    // With 1000 pixels over 30 tiles, column 1 spans 33.33 to 66.67: the left edge truncates to 33
    // and the right, 67.67 after the addition, to 67, so partly covered pixels are redrawn too.
    const D2D1_RECT_F clip = D2D1::RectF(static_cast<float>(static_cast<int>(column * sx)),
                                         static_cast<float>(static_cast<int>(row * sy)),
                                         static_cast<float>(static_cast<int>((column + 1) * sx + 0.999f)),
                                         static_cast<float>(static_cast<int>((row + 1) * sy + 0.999f)));
    draw(window, &clip);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // BeginPaint validates the update region; without it Windows would keep sending
            // WM_PAINT.
            BeginPaint(window, &paint);
            draw(window, nullptr);
            EndPaint(window, &paint);
            return 0;
        }
        // Reporting the erase as done keeps the default background fill from showing before draw
        // covers the client.
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            click(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count != 6) return 2;
    app.width = _wtoi(args[1]);
    app.height = _wtoi(args[2]);
    app.tilesWide = _wtoi(args[3]);
    app.tilesHigh = _wtoi(args[4]);
    app.wholeFrames = args[5][0] == L'w';
    LocalFree(args);
    // _wtoi gives 0 for text that is no number, so this also turns away such text, and click never
    // divides by zero.
    if (app.width <= 0 || app.height <= 0 || app.tilesWide <= 0 || app.tilesHigh <= 0) return 2;

    // Set before the window exists, so that display scaling does not stretch its pixels.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, &app.factory))) return 1;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"TorvixReference";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Reference", WS_POPUP | WS_VISIBLE, 0, 0,
                                  app.width, app.height, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    MSG message;
    // GetMessageW gives 0 on WM_QUIT and -1 on an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (app.bitmap) app.bitmap->Release();
    if (app.target) app.target->Release();
    app.factory->Release();
    return 0;
}
