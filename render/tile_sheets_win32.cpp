// Bitmap 130 read once per device, and each look made from its pixels by the platform-free rule.
#include "render/tile_sheets_win32.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <initializer_list>

#include "render/glow_blur.h"
#include "render/glow_copy_win32.h"
#include "win/window_types.h"

using Microsoft::WRL::ComPtr;

namespace {

// The WIC factory that knows 32bppBGR from an HBITMAP on every supported system.
constexpr CLSID kWicImagingFactory2 = {
    0x317d06e8, 0x5f24, 0x433d, {0xbd, 0xf7, 0x79, 0xce, 0x68, 0xd8, 0xab, 0xc2}};

constexpr int kPitch = kSheetWidthPx * 4;

// Static storage: the sheet's pixels and one look at a time made from them, filled only while a device is
// made or the palette changes, never allocated.
std::uint8_t stored[kSheetHeightPx][kPitch];
std::uint8_t look[kSheetHeightPx][kPitch];
bool haveStored = false;
// The palette whose looks the CPU glow holds.
LinkPalette glowPalette = LinkPalette::Standard;

HRESULT readStoredSheet() {
    ComPtr<IWICImagingFactory> wic;
    HRESULT hr = CoCreateInstance(kWicImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic));
    if (FAILED(hr)) return hr;
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTileSheetId));
    if (!bitmap) return E_FAIL;
    ComPtr<IWICBitmap> wicBitmap;
    hr = wic->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, &wicBitmap);
    DeleteObject(bitmap);
    if (FAILED(hr)) return hr;
    UINT width = 0, height = 0;
    hr = wicBitmap->GetSize(&width, &height);
    if (FAILED(hr)) return hr;
    if (width != kSheetWidthPx || height != kSheetHeightPx) return E_FAIL;
    // Ignoring alpha, WIC gives B, G, R and a fourth byte: the layout the rule and the board bitmap share.
    hr = wicBitmap->CopyPixels(nullptr, kPitch, sizeof stored, &stored[0][0]);
    haveStored = SUCCEEDED(hr);
    return hr;
}

void make(TileLook of) {
    makeLook(of, &stored[0][0], kSheetWidthPx, kSheetHeightPx, kPitch, &look[0][0], kPitch);
}

void feedGlow(LinkPalette palette) {
    glowPalette = palette;
    for (BodyLook body : {BodyLook::Plain, BodyLook::Locked}) {
        make({palette, body});
        takeGlowSheet(body, &look[0][0], kPitch);
    }
}

}  // namespace

HRESULT makeTileSheets(ID2D1RenderTarget* target, ComPtr<ID2D1Bitmap> (&sheets)[kTileLooks]) {
    HRESULT hr = readStoredSheet();
    if (FAILED(hr)) return hr;
    const auto properties = D2D1::BitmapProperties(
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96.0f, 96.0f);
    for (int i = 0; i < kTileLooks; ++i) {
        make(tileLookAt(i));
        hr = target->CreateBitmap(D2D1::SizeU(kSheetWidthPx, kSheetHeightPx), &look[0][0], kPitch, properties,
                                  sheets[i].ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
    }
    feedGlow(boardLooks.palette);
    return S_OK;
}

void followLinkPalette() {
    if (haveStored && glowPalette != boardLooks.palette) feedGlow(boardLooks.palette);
}
