// A fresh, uniquely named folder under the system's temporary folder, removed with everything in it when the
// object goes. The store tests keep their files in one.
#pragma once

#include <string>

class StoreTestFolder {
public:
    StoreTestFolder();
    StoreTestFolder(const StoreTestFolder&) = delete;
    StoreTestFolder& operator=(const StoreTestFolder&) = delete;
    ~StoreTestFolder();

    const std::string& path() const { return path_; }
    /** `name` inside the folder. */
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
