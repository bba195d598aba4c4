// FontLibrary: the engine service that holds the game's fonts, each a content file fonts/NAME.ttf read
// through the content reader and baked on first use (FontFace). A Text whose `font` is empty uses the
// default font, DejaVu Sans (content/fonts/DejaVuSans.ttf, with its licence beside it). A font that is
// missing or broken warns once and shows its characters as boxes, so that text still shows where it stands.
//
//     const FontFace& face = engine.service<FontLibrary>().face(text.font);
//     TextLayout layout;
//     layout.lay(face, text, rect);                 // see TextLayout for measuring laid-out text
//
// Faces live as long as the engine; a reference to one stays valid. A renderer uploads a face's coverage
// (FontFace::coverage) once per generation.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/EngineService.h"
#include "platform/ui/FontFace.h"

class FontLibrary : public EngineService {
public:
    /** The font that a Text with an empty `font` is drawn in. */
    static constexpr const char* defaultFont = "DejaVuSans";

    explicit FontLibrary(Engine& engine) : EngineService(engine) {}
    int order() const override { return ServiceOrder::assets; }

    /** The face of `name` (empty: the default font), baked on first use. */
    FontFace& face(std::string_view name);
    /** The content path of a font name: "fonts/NAME.ttf". */
    static std::string pathOf(std::string_view name);

private:
    std::map<std::string, std::unique_ptr<FontFace>, std::less<>> faces_;
};
