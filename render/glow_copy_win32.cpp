// The blurred copy's bitmap: made with the board bitmap, fed block by block from the CPU blur, drawn linear.
#include "render/glow_copy_win32.h"

#include "core/board.h"
#include "render/glow_blur.h"
#include "render/tile_sheets_win32.h"

namespace {

// Static storage: the blur keeps all it needs in fixed arrays, made once with the program.
GlowBlur glowBlur;

// The blur has faded into full opacity well within this many board pixels of an edge (about 3 deviations).
constexpr int kFadeBandPx = 32;

struct Upload {
    ID2D1Bitmap* copy;
    bool failed;
};

void uploadBlock(void* context, const GlowRect& block, const std::uint8_t* pixels, int pitch) {
    auto& upload = *static_cast<Upload*>(context);
    const D2D1_RECT_U rect = D2D1::RectU(static_cast<UINT32>(block.left), static_cast<UINT32>(block.top),
                                         static_cast<UINT32>(block.right), static_cast<UINT32>(block.bottom));
    if (FAILED(upload.copy->CopyFromMemory(&rect, pixels, static_cast<UINT32>(pitch)))) upload.failed = true;
}

}  // namespace

void takeGlowSheet(BodyLook body, const std::uint8_t* bgrx, int pitch) {
    glowBlur.takeSheetRows(body, 0, kSheetHeightPx, bgrx, pitch);
    glowBlur.forget();
}

HRESULT createGlowCopy(ID2D1RenderTarget* target, ID2D1Bitmap** copy) {
    const auto properties = D2D1::BitmapProperties(
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
    glowBlur.forget();
    return target->CreateBitmap(D2D1::SizeU(static_cast<UINT32>(GlowBlur::copyWidth(board.tilesWide)),
                                            static_cast<UINT32>(GlowBlur::copyHeight(board.tilesHigh))),
                                nullptr, 0, properties, copy);
}

void forgetGlowCopy() { glowBlur.forget(); }

bool updateGlowCopy(ID2D1Bitmap* copy) {
    followLinkPalette();
    Upload upload = {copy, false};
    glowBlur.update(uploadBlock, &upload);
    // A block that did not arrive leaves the copy stale: the next glow frame sends all of it again.
    if (upload.failed) glowBlur.forget();
    return !upload.failed && glowBlur.haveSheet();
}

void drawBoardUnderGlowCopy(ID2D1RenderTarget* target, ID2D1Bitmap* boardBitmap, const D2D1_RECT_F& dest) {
    const float width = static_cast<float>(board.tilesWide * kTilePx);
    const float height = static_cast<float>(board.tilesHigh * kTilePx);
    const float band = static_cast<float>(kFadeBandPx);
    if (width <= 2 * band || height <= 2 * band) {
        target->DrawBitmap(boardBitmap, dest, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
        return;
    }
    const float sx = (dest.right - dest.left) / width, sy = (dest.bottom - dest.top) / height;
    // Top and bottom across the whole width, then left and right between them; source rectangles in
    // bitmap pixels, each drawn where the whole bitmap would put it.
    const D2D1_RECT_F parts[4] = {{0, 0, width, band},
                                  {0, height - band, width, height},
                                  {0, band, band, height - band},
                                  {width - band, band, width, height - band}};
    for (const D2D1_RECT_F& part : parts) {
        const D2D1_RECT_F to = D2D1::RectF(dest.left + part.left * sx, dest.top + part.top * sy,
                                           dest.left + part.right * sx, dest.top + part.bottom * sy);
        target->DrawBitmap(boardBitmap, to, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, &part);
    }
}

void drawGlowCopy(ID2D1RenderTarget* target, ID2D1Bitmap* copy, float left, float top, float scaleX,
                  float scaleY) {
    // The copy starts kGlowMargin of its pixels before the board, each covering kGlowReduction board pixels.
    const float reach = static_cast<float>(kGlowMargin * kGlowReduction);
    const float width = static_cast<float>(board.tilesWide * kTilePx);
    const float height = static_cast<float>(board.tilesHigh * kTilePx);
    target->DrawBitmap(copy,
                       D2D1::RectF(left - reach * scaleX, top - reach * scaleY,
                                   left + (width + reach) * scaleX, top + (height + reach) * scaleY),
                       1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
}
