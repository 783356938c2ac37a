#pragma once

#include <filesystem>
#include <random>
#include <string>

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
  public:
    TempDir() {
        // A random name made with create_directory, which fails on an existing one:
        // mkdtemp's guarantee, on every platform.
        std::random_device seed;
        std::mt19937 random(seed());
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            std::string name = "velmorandis-";
            for (int i = 0; i < 6; ++i)
                name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
            std::error_code error;
            if (std::filesystem::create_directory(base / name, error))
                path = (base / name).string();
        }
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path;
};
