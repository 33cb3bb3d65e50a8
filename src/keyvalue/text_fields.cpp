// Text fields keep the trimmed value as a view into the input: not unquoted, split or checked.
// UseSkinSprites is a flag read from the first byte only.
#include "keyvalue/field_handlers.h"

namespace tarn {
namespace {

bool store_text(StrView* field, uint64_t length, const unsigned char* text) {
  *field = StrView{length, text};
  return true;
}

}  // namespace

bool handle_audio_filename(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_text(&out->AudioFilename, length, text);
}
bool handle_overlay_position(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_text(&out->OverlayPosition, length, text);
}
bool handle_skin_preference(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_text(&out->SkinPreference, length, text);
}
bool handle_bookmarks(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_text(&out->Bookmarks, length, text);
}
bool handle_title(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_text(&out->Title, length, text);
}
bool handle_title_unicode(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_text(&out->TitleUnicode, length, text);
}
bool handle_artist(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_text(&out->Artist, length, text);
}
bool handle_artist_unicode(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_text(&out->ArtistUnicode, length, text);
}
bool handle_creator(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_text(&out->Creator, length, text);
}
bool handle_version(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_text(&out->Version, length, text);
}
bool handle_source(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_text(&out->Source, length, text);
}
bool handle_tags(Beatmap* out, uint64_t length, const unsigned char* text) {
  return store_text(&out->Tags, length, text);
}

// "1" and anything starting with it is true; everything else, words included, is false.
bool handle_use_skin_sprites(Beatmap* out, uint64_t length, const unsigned char* text) {
  out->UseSkinSprites = length != 0 && text[0] == '1';
  return true;
}

}  // namespace tarn
