#pragma once
// The exception family of the drawing model and the interaction program. Each carries a message that
// names the class and the operation; callers tell them apart by type.

#include <stdexcept>
#include <string>

namespace vorlan {

class ETesrakException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ECADOutOfBound : public ETesrakException {
 public:
  using ETesrakException::ETesrakException;
};

class ECADObjClassNotFound : public ETesrakException {
 public:
  using ETesrakException::ETesrakException;
};

class ECADSourceBlockIsReferenced : public ETesrakException {
 public:
  using ETesrakException::ETesrakException;
};

class ECADFileNotValid : public ETesrakException {
 public:
  using ETesrakException::ETesrakException;
};

class ECADListObjNotFound : public ETesrakException {
 public:
  using ETesrakException::ETesrakException;
};

class ECADListBlocked : public ETesrakException {
 public:
  using ETesrakException::ETesrakException;
};

}  // namespace vorlan
