#pragma once
// The error type that the shared foundation throws when a system call fails.
#include <cstdint>
#include <string>

class Exception {
 public:
  Exception(const std::wstring& message, int32_t code, const std::wstring& file, int32_t line);
  virtual ~Exception() = default;
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;

  virtual std::wstring getCodeText() const;
  virtual int32_t getCode() const;
  virtual std::wstring getMessage() const;
  const std::wstring& getFile() const { return file_; }
  int32_t getLine() const { return line_; }

 private:
  std::wstring message_;
  int32_t code_;
  std::wstring file_;
  int32_t line_;
};

class Win32Exception : public Exception {
 public:
  using Exception::Exception;
  std::wstring getCodeText() const override;
};

// The system's English text for an error code, line breaks removed; "Error getting message:"
// and the lookup's own error when the system has none.
std::wstring getSystemMessage(int32_t code);
