#ifndef ToolkitFixture_h
#define ToolkitFixture_h

#include <gtest/gtest.h>

#include <string>

#include "NaifToolkit.h"
#include "TemporaryFolder.h"

// Each case starts with an empty pool, no pending failure and the quiet,
// returning error mode that the library itself selects.
class ToolkitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char action[] = "RETURN";
    char list[] = "NONE";
    erract_c("SET", 0, action);
    errprt_c("SET", 0, list);
    reset_c();
    kclear_c();
  }

  void TearDown() override {
    reset_c();
    kclear_c();
  }

  std::string writeKernel(const std::string &name, const std::string &text) {
    return m_folder.writeFile(QString::fromStdString(name), QByteArray::fromStdString(text)).toStdString();
  }

  std::string folder() const { return m_folder.path().toStdString(); }

  static std::string message(const char *which) {
    char buffer[1841] = {0};
    getmsg_c(which, sizeof(buffer), buffer);
    return buffer;
  }

  static std::string shortMessage() { return message("SHORT"); }
  static std::string longMessage() { return message("LONG"); }

 private:
  Tavi::Testing::TemporaryFolder m_folder;
};

#endif
