#pragma once
// Locales made in a temporary folder; the machine's own are left alone.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

class Locales {
 public:
  Locales() : folder_(std::filesystem::temp_directory_path() / "areas-locales-XXXXXX") {
    if (::mkdtemp(folder_.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
  }
  Locales(const Locales&) = delete;
  Locales& operator=(const Locales&) = delete;
  ~Locales() { std::filesystem::remove_all(folder_); }

  // Makes the locale source.charmap; the environment that selects it by variable.
  std::vector<std::string> make(const std::string& variable, const std::string& source,
                                const std::string& charmap) const {
    const std::string name = source + "." + charmap;
    const std::string command =
        "localedef -f " + charmap + " -i " + source + " '" + folder_ + "/" + name + "'";
    if (std::system(command.c_str()) != 0)
      throw std::runtime_error(command + " failed");
    return {variable + "=" + name, "LOCPATH=" + folder_};
  }

 private:
  std::string folder_;
};

}  // namespace test
