// Passing frames through to the wrapped backend while noting their texts.
#include "engine/render/TextRecordingBackend.h"

namespace engine {

// Forwards a frame to the wrapped backend while logging its drawing calls. Begin starts a fresh
// log, then sprites, rectangles and texts share one counter, so comparing order values tells what
// covers a text. The painter refers to the backend that inner_ owns, so inner_ must be initialised
// first.
TextRecordingBackend::TextRecordingBackend(std::unique_ptr<VideoBackend> inner)
    : inner_(std::move(inner)), painter_(*inner_) {}

// Empties both logs and restarts numbering at 1; the hold setting carries over between frames.
void TextRecordingBackend::Begin(Color clear) {
  painter_.texts.clear();
  painter_.boxes.clear();
  painter_.calls = 0;
  inner_->Begin(clear);
}

void TextRecordingBackend::RecordingPainter::DrawSprite(const Sprite& sprite, Rect dst,
                                                        float degrees, Vec2 pivot, Color tint,
                                                        float glow) {
  boxes.push_back({dst, tint.a, ++calls, &sprite});
  inner_.painter().DrawSprite(sprite, dst, degrees, pivot, tint, glow);
}

void TextRecordingBackend::RecordingPainter::DrawSpriteFlipped(const Sprite& sprite, Rect dst,
                                                               float degrees, Vec2 pivot,
                                                               Color tint, float glow, bool flipX,
                                                               bool flipY) {
  boxes.push_back({dst, tint.a, ++calls, &sprite});
  inner_.painter().DrawSpriteFlipped(sprite, dst, degrees, pivot, tint, glow, flipX, flipY);
}

void TextRecordingBackend::RecordingPainter::FillRect(Rect dst, Color color) {
  boxes.push_back({dst, color.a, ++calls});
  inner_.painter().FillRect(dst, color);
}

void TextRecordingBackend::RecordingPainter::DrawText(std::string_view text, const TextStyle& style,
                                                      Rect box) {
  texts.push_back({std::string(text), style, box, ++calls});
  // A held text has already taken its number, so holding leaves the order of the other calls
  // unchanged.
  if (!hold) inner_.painter().DrawText(text, style, box);
}

}  // namespace engine
