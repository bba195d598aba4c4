/*
 * Moves materials between files and handles: a text becomes the library's shared asset, an object
 * a new material, and null an empty handle. Reading reports bad input by throwing FieldError.
 */
#include "platform/render/Material.h"

#include "platform/core/Engine.h"
#include "platform/render/MaterialLibrary.h"

#include <nlohmann/json.hpp>

void Material::describe(Describer& d) {
    d.field("name", name);
    d.field("colour", colour);
    d.field("texture", texture);
    d.field("renderQueue", renderQueue);
    d.field("shader", shader);
}

void FieldTraits<MaterialHandle>::read(MaterialHandle& v, const Json& j, FieldReader& r) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (j.is_string()) {
        MaterialLibrary& library = r.engine().service<MaterialLibrary>();
        const std::string name = j.get<std::string>();
        MaterialHandle found = library.find(name);
        if (!found) {
            // The library's own problem is added, so a broken library file is not mistaken for a
            // misspelt name.
            std::string why = "no material named \"" + name + "\" in " + library.path();
            if (!library.problem().empty()) why += " (" + library.problem() + ")";
            throw FieldError(why);
        }
        v = std::move(found);
        return;
    }
    if (j.is_object()) {
        // The handle is replaced only after the fields have been read, so a bad object leaves it
        // unchanged.
        auto made = std::make_shared<Material>();
        readDescribedFields([&made](Describer& d) { made->describe(d); }, j, r);
        v = std::move(made);
        return;
    }
    throw FieldError("expected a material name or an object of material fields, got " + j.dump());
}

void FieldTraits<MaterialHandle>::write(const MaterialHandle& v, Json& out) {
    if (!v) {
        out = nullptr;
        return;
    }
    // The fields are written even for a library material, so it reads back as an inline one.
    writeDescribedFields([&v](Describer& d) { v->describe(d); }, out);
}
