// The picture on Windows: a GDI+ bitmap, its text laid out and drawn by
// GDI+ in the first of kWindowsPictureFonts the system has, encoded by
// GDI+'s own PNG encoder.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// GDI+ needs what windows.h declares first.
#include <gdiplus.h>
#include <objidl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/render/picture_surface.h"
#include "host/render/text_layout.h"
#include "text/utf8.h"

namespace quillmark::host {

namespace {

// GDI+'s reason, as an error names it.
std::string statusName(Gdiplus::Status status) {
  static constexpr const char* kNames[] = {"Ok",
                                           "GenericError",
                                           "InvalidParameter",
                                           "OutOfMemory",
                                           "ObjectBusy",
                                           "InsufficientBuffer",
                                           "NotImplemented",
                                           "Win32Error",
                                           "WrongState",
                                           "Aborted",
                                           "FileNotFound",
                                           "ValueOverflow",
                                           "AccessDenied",
                                           "UnknownImageFormat",
                                           "FontFamilyNotFound",
                                           "FontStyleNotFound",
                                           "NotTrueTypeFont",
                                           "UnsupportedGdiplusVersion",
                                           "GdiplusNotInitialized",
                                           "PropertyNotFound",
                                           "PropertyNotSupported"};
  const auto index = static_cast<std::size_t>(status);
  return index < std::size(kNames) ? kNames[index] : "status " + std::to_string(index);
}

void check(Gdiplus::Status status, const char* doing) {
  if (status != Gdiplus::Ok)
    throw std::runtime_error(std::string(doing) + ": " + statusName(status));
}

// GDI+ is started once a process, at the first picture or measurement, and
// shut down as the process ends, after every picture and layout is gone.
// Without the background thread GDI+ would start for its own windows (a
// picture has none), which a host counting a plugin's threads would take for
// the plugin's.
class GdiplusSession {
 public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    input.SuppressBackgroundThread = TRUE;
    Gdiplus::GdiplusStartupOutput output;
    check(Gdiplus::GdiplusStartup(&token_, &input, &output), "cannot start GDI+");
    output.NotificationHook(&hookToken_);
    unhook_ = output.NotificationUnhook;
  }
  ~GdiplusSession() {
    unhook_(hookToken_);
    Gdiplus::GdiplusShutdown(token_);
  }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

 private:
  ULONG_PTR token_ = 0;
  ULONG_PTR hookToken_ = 0;
  Gdiplus::NotificationUnhookProc unhook_ = nullptr;
};

void startGdiplus() { static const GdiplusSession session; }

Gdiplus::Color gdiplusColour(Colour colour) {
  const auto byte = [](double value) {
    return static_cast<BYTE>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  };
  return Gdiplus::Color(byte(colour.alpha), byte(colour.red), byte(colour.green),
                        byte(colour.blue));
}

// The same settings wherever text is laid out or drawn: antialiased without
// fitting glyphs to the pixel grid, so that text's size is its size at scale
// 1 times the scale, whatever the scale, and a measurement is what the
// picture draws.
void setTextOptions(Gdiplus::Graphics& graphics) {
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  graphics.SetPageUnit(Gdiplus::UnitPixel);
}

std::wstring utf16(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

}  // namespace

struct TextLayout::Native {
  std::unique_ptr<Gdiplus::FontFamily> family;
  std::unique_ptr<Gdiplus::Font> font;
  // Text drawn as measured: no padding around it, spaces at its end counted,
  // never wrapped.
  std::unique_ptr<Gdiplus::StringFormat> format;
  // A pixel to measure on, with the drawing's settings.
  std::unique_ptr<Gdiplus::Bitmap> pixel;
  std::unique_ptr<Gdiplus::Graphics> measuring;
  std::wstring text;

  // The text's glyphs' outlines as the picture fills them, its top left at
  // (offset, offset).
  Gdiplus::Status addOutlines(Gdiplus::GraphicsPath& path, double offset) const {
    return path.AddString(
        text.data(), static_cast<INT>(text.size()), family.get(), Gdiplus::FontStyleRegular,
        static_cast<Gdiplus::REAL>(kFontPixels),
        Gdiplus::PointF(static_cast<Gdiplus::REAL>(offset), static_cast<Gdiplus::REAL>(offset)),
        format.get());
  }
};

TextLayout::TextLayout() : native_(std::make_unique<Native>()) {
  startGdiplus();
  Native& native = *native_;
  for (const wchar_t* name : kWindowsPictureFonts) {
    native.family = std::make_unique<Gdiplus::FontFamily>(name);
    if (native.family->GetLastStatus() == Gdiplus::Ok) break;
    native.family.reset();
  }
  if (!native.family) {
    std::string names;
    for (const wchar_t* name : kWindowsPictureFonts) {
      names += names.empty() ? "" : ", ";
      for (; *name != L'\0'; ++name) names += static_cast<char>(*name);  // ASCII names
    }
    throw std::runtime_error("cannot draw text: the system has none of the picture's fonts (" +
                             names + ")");
  }
  native.font =
      std::make_unique<Gdiplus::Font>(native.family.get(), static_cast<Gdiplus::REAL>(kFontPixels),
                                      Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  check(native.font->GetLastStatus(), "cannot load the picture's font");
  native.format.reset(Gdiplus::StringFormat::GenericTypographic()->Clone());
  native.format->SetFormatFlags(native.format->GetFormatFlags() |
                                Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                                Gdiplus::StringFormatFlagsNoWrap);
  native.pixel = std::make_unique<Gdiplus::Bitmap>(1, 1, PixelFormat24bppRGB);
  native.measuring = std::make_unique<Gdiplus::Graphics>(native.pixel.get());
  setTextOptions(*native.measuring);
}

TextLayout::~TextLayout() = default;

TextExtent TextLayout::layOut(std::string_view bytes) {
  text_ = text::drawableText(bytes);
  Native& native = *native_;
  native.text = utf16(text_);
  Gdiplus::RectF box;
  native.measuring->MeasureString(native.text.data(), static_cast<INT>(native.text.size()),
                                  native.font.get(), Gdiplus::PointF(0, 0), native.format.get(),
                                  &box);
  // And as far as the outlines the picture fills reach, where a glyph's ink
  // passes its advance (GDI+ measures advances fitted to the pixels; the
  // outlines are not).
  Gdiplus::GraphicsPath outlines;
  Gdiplus::RectF ink;
  if (!native.text.empty() && native.addOutlines(outlines, 0) == Gdiplus::Ok &&
      outlines.GetBounds(&ink) == Gdiplus::Ok) {
    box.Width = std::max(box.Width, ink.GetRight());
    box.Height = std::max(box.Height, ink.GetBottom());
  }
  // A line's height even where there is no text, as Pango's.
  return {native.text.empty() ? 0.0 : static_cast<double>(box.Width),
          std::max(static_cast<double>(box.Height),
                   static_cast<double>(native.font->GetHeight(native.measuring.get())))};
}

// The characters the picture's font has no glyph for. GDI+ tells nothing of
// what it draws in their place, which on Windows may be another font's glyph
// (font linking) and under Wine is a box.
std::vector<char32_t> TextLayout::missing() const {
  std::vector<char32_t> characters;
  const std::wstring& text = native_->text;
  if (text.empty()) return characters;
  LOGFONTW logical{};
  native_->font->GetLogFontW(native_->measuring.get(), &logical);
  HDC device = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontIndirectW(&logical);
  HGDIOBJ before = SelectObject(device, font);
  std::vector<WORD> glyphs(text.size());
  const DWORD done = GetGlyphIndicesW(device, text.data(), static_cast<int>(text.size()),
                                      glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(device, before);
  DeleteObject(font);
  DeleteDC(device);
  if (done == GDI_ERROR) return characters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Beyond the Basic Multilingual Plane a character is two units, which
    // GDI's glyph indices do not cover; unknown, so not named.
    if (IS_HIGH_SURROGATE(text[i]) || IS_LOW_SURROGATE(text[i])) continue;
    const char32_t character = text[i];
    if (glyphs[i] != 0xFFFF) continue;
    if (std::find(characters.begin(), characters.end(), character) == characters.end())
      characters.push_back(character);
  }
  return characters;
}

struct PictureSurface::Native {
  Gdiplus::Bitmap bitmap;
  Gdiplus::Graphics graphics;
  Gdiplus::GraphicsState tile = 0;
  Gdiplus::Status failed = Gdiplus::Ok;  // the first drawing call that failed

  Native(int width, int height) : bitmap(width, height, PixelFormat24bppRGB), graphics(&bitmap) {}

  void note(Gdiplus::Status status) {
    if (failed == Gdiplus::Ok) failed = status;
  }
};

PictureSurface::PictureSurface(int width, int height) {
  startGdiplus();
  native_ = std::make_unique<Native>(width, height);
  Gdiplus::Graphics& graphics = native_->graphics;
  native_->note(native_->bitmap.GetLastStatus());
  native_->note(graphics.GetLastStatus());
  // Pixels' middles at .5, as Cairo's, so that a rectangle on whole units
  // covers whole pixels.
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  setTextOptions(graphics);
  native_->note(graphics.Clear(Gdiplus::Color(255, 0, 0, 0)));
}

PictureSurface::~PictureSurface() = default;

void PictureSurface::enterTile(const TileView& tile) {
  Gdiplus::Graphics& graphics = native_->graphics;
  native_->tile = graphics.Save();
  native_->note(graphics.SetClip(Gdiplus::RectF(
      static_cast<Gdiplus::REAL>(tile.left), static_cast<Gdiplus::REAL>(tile.top),
      static_cast<Gdiplus::REAL>(tile.width), static_cast<Gdiplus::REAL>(tile.height))));
  native_->note(graphics.TranslateTransform(static_cast<Gdiplus::REAL>(tile.left),
                                            static_cast<Gdiplus::REAL>(tile.top)));
  native_->note(graphics.ScaleTransform(static_cast<Gdiplus::REAL>(tile.scale),
                                        static_cast<Gdiplus::REAL>(tile.scale)));
  native_->note(graphics.TranslateTransform(static_cast<Gdiplus::REAL>(-tile.originX),
                                            static_cast<Gdiplus::REAL>(-tile.originY)));
}

void PictureSurface::leaveTile() { native_->note(native_->graphics.Restore(native_->tile)); }

void PictureSurface::paint(Colour colour) {
  Gdiplus::Graphics& graphics = native_->graphics;
  const Gdiplus::GraphicsState state = graphics.Save();
  graphics.ResetClip();
  graphics.ResetTransform();
  const Gdiplus::SolidBrush brush(gdiplusColour(colour));
  native_->note(graphics.FillRectangle(&brush, 0, 0, static_cast<INT>(native_->bitmap.GetWidth()),
                                       static_cast<INT>(native_->bitmap.GetHeight())));
  graphics.Restore(state);
}

void PictureSurface::fillRect(double x, double y, double width, double height, Colour colour) {
  const Gdiplus::SolidBrush brush(gdiplusColour(colour));
  native_->note(native_->graphics.FillRectangle(
      &brush, static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
      static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height)));
}

void PictureSurface::strokeLine(double x1, double y1, double x2, double y2, double width,
                                Colour colour) {
  const Gdiplus::Pen pen(gdiplusColour(colour), static_cast<Gdiplus::REAL>(width));
  native_->note(native_->graphics.DrawLine(
      &pen, static_cast<Gdiplus::REAL>(x1), static_cast<Gdiplus::REAL>(y1),
      static_cast<Gdiplus::REAL>(x2), static_cast<Gdiplus::REAL>(y2)));
}

// Filled, as the band between the outline's outer and inner edges: Wine's
// GDI+ draws no rectangle's outline with antialiasing on.
void PictureSurface::strokeRect(double x, double y, double width, double height, double lineWidth,
                                Colour colour) {
  const double half = lineWidth / 2;
  const auto rect = [](double left, double top, double right, double bottom) {
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(left), static_cast<Gdiplus::REAL>(top),
                          static_cast<Gdiplus::REAL>(right - left),
                          static_cast<Gdiplus::REAL>(bottom - top));
  };
  Gdiplus::GraphicsPath band(Gdiplus::FillModeAlternate);
  band.AddRectangle(rect(x - half, y - half, x + width + half, y + height + half));
  if (width > lineWidth && height > lineWidth)
    band.AddRectangle(rect(x + half, y + half, x + width - half, y + height - half));
  const Gdiplus::SolidBrush brush(gdiplusColour(colour));
  native_->note(native_->graphics.FillPath(&brush, &band));
}

void PictureSurface::fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3,
                                  Colour colour) {
  const Gdiplus::SolidBrush brush(gdiplusColour(colour));
  const Gdiplus::PointF corners[] = {
      {static_cast<Gdiplus::REAL>(x1), static_cast<Gdiplus::REAL>(y1)},
      {static_cast<Gdiplus::REAL>(x2), static_cast<Gdiplus::REAL>(y2)},
      {static_cast<Gdiplus::REAL>(x3), static_cast<Gdiplus::REAL>(y3)}};
  native_->note(native_->graphics.FillPolygon(&brush, corners, 3));
}

void PictureSurface::drawText(const TextLayout& layout, double x, double y, double scaleX,
                              double scaleY, double offset, Colour colour) {
  const TextLayout::Native& text = *layout.native_;
  if (text.text.empty()) return;
  Gdiplus::Graphics& graphics = native_->graphics;
  const Gdiplus::GraphicsState state = graphics.Save();
  graphics.TranslateTransform(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y));
  graphics.ScaleTransform(static_cast<Gdiplus::REAL>(scaleX), static_cast<Gdiplus::REAL>(scaleY));
  // As the glyphs' outlines, filled: scaled exactly as the canvas scales
  // them, where GDI+'s own text drawing fits each size to the pixels anew
  // (under Wine, wider or narrower than the size measured at scale 1).
  Gdiplus::GraphicsPath outlines;
  native_->note(text.addOutlines(outlines, offset));
  // Only the outlines that reach the picture: GDI+ (Wine's, at least) takes
  // time with the square of a path's size however little of it shows, and a
  // name may be thousands of characters long.
  Gdiplus::RectF visible;
  graphics.GetVisibleClipBounds(&visible);
  Gdiplus::GraphicsPath shown;
  Gdiplus::GraphicsPathIterator contours(&outlines);
  Gdiplus::GraphicsPath contour;
  BOOL closed = FALSE;
  while (contours.NextSubpath(&contour, &closed) > 0) {
    Gdiplus::RectF bounds;
    contour.GetBounds(&bounds);
    if (bounds.IntersectsWith(visible)) shown.AddPath(&contour, FALSE);
    contour.Reset();
  }
  const Gdiplus::SolidBrush brush(gdiplusColour(colour));
  native_->note(graphics.FillPath(&brush, &shown));
  graphics.Restore(state);
}

namespace {

// GDI+'s encoder for `mime`, as GDI+ lists them.
CLSID encoderFor(const wchar_t* mime) {
  UINT count = 0, bytes = 0;
  check(Gdiplus::GetImageEncodersSize(&count, &bytes), "cannot list GDI+'s image encoders");
  std::vector<unsigned char> buffer(bytes);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  check(Gdiplus::GetImageEncoders(count, bytes, encoders), "cannot list GDI+'s image encoders");
  for (UINT i = 0; i < count; ++i) {
    if (std::wstring_view(encoders[i].MimeType) == mime) return encoders[i].Clsid;
  }
  throw std::runtime_error("cannot encode the picture: GDI+ has no PNG encoder");
}

struct Release {
  void operator()(IStream* stream) const { stream->Release(); }
};

}  // namespace

// Encoded in memory, then into the stream, whose owner knows the file and
// the system's reason should a write fail.
void PictureSurface::writePng(std::ostream& out) {
  native_->graphics.Flush(Gdiplus::FlushIntentionSync);
  if (native_->failed != Gdiplus::Ok)
    throw std::runtime_error("cannot draw the picture: " + statusName(native_->failed));
  static const CLSID png = encoderFor(L"image/png");
  IStream* made = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &made)))
    throw std::runtime_error("cannot encode the picture: no memory for it");
  const std::unique_ptr<IStream, Release> stream(made);
  check(native_->bitmap.Save(stream.get(), &png, nullptr), "cannot encode the picture");
  HGLOBAL memory = nullptr;
  STATSTG about{};
  if (FAILED(GetHGlobalFromStream(stream.get(), &memory)) ||
      FAILED(stream->Stat(&about, STATFLAG_NONAME)))
    throw std::runtime_error("cannot encode the picture: its bytes cannot be read back");
  const auto* bytes = static_cast<const char*>(GlobalLock(memory));
  out.write(bytes, static_cast<std::streamsize>(about.cbSize.QuadPart));
  GlobalUnlock(memory);
}

}  // namespace quillmark::host
