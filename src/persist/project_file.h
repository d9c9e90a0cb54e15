#pragma once
// The project file: the whole project model as one XML file. What is written is decided by the
// settings bags alone: every setting marked for the file becomes an attribute, in bag order.
#include <string>
#include <string_view>

namespace vareru {

class AGProperties;
class DIZ;

// Writes the whole project to its file: a temporary file renamed into place, so a failure
// leaves the previous file. Raises when the file cannot be written.
void SaveProject(DIZ& project, const std::string& projFile);
// Rebuilds the project from its file. Failures are reported in ProjErr, not raised.
void LoadProject(DIZ& project, const std::string& projFile);

// The attributes of one element from a bag: name="value" and a space for each setting marked
// for the file, booleans as "1"/"0", FldTagValues line breaks as "|".
std::string WriteAttributes(const AGProperties& bag);

// Converts a project file of an older format to the current one and returns the path of the
// converted file. Every project file written so far is in the current format, so the file is
// handed back as it is; the call stays where an older format would need converting.
class ProjectFileConverter {
 public:
  std::string Convert(const std::string& projFile, const std::string& productCode,
                      const std::string& libraryVersion);
};

}  // namespace vareru
