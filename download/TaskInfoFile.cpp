/*
 * Serialises a TaskInfo to XML with tinyxml2 and reads it back. Writing builds the whole document
 * in memory, prints it, and puts it in place through a temporary file and a rename. Reading walks
 * child elements by name, so their order within the root and within each Task does not matter. The
 * one exception is the reader callback, which sees the ContentLength read so far.
 */
#include "download/TaskInfoFile.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>

#include "platform/PrivateFiles.h"
#include "util/Strings.h"

namespace download {

namespace {

void AddNumber(tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* parent, const char* name, int64_t value) {
  tinyxml2::XMLElement* e = doc.NewElement(name);
  e->SetText(std::to_string(value).c_str());
  parent->InsertEndChild(e);
}

void AddText(tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* parent, const char* name, const std::string& value) {
  tinyxml2::XMLElement* e = doc.NewElement(name);
  e->SetText(value.c_str());
  parent->InsertEndChild(e);
}

int64_t NumberOf(const tinyxml2::XMLElement* e) {
  const char* text = e->GetText();
  // An element with no text, such as <EndPos/>, reads as 0.
  return text ? util::ParseLeadingInt(text) : 0;
}

std::string TextOf(const tinyxml2::XMLElement* e) {
  const char* text = e->GetText();
  return text ? text : "";
}

}  // namespace

bool WriteTaskInfoFile(const std::string& path, const TaskInfo& info) {
  tinyxml2::XMLDocument doc;
  tinyxml2::XMLElement* root = doc.NewElement("TaskInfo");
  doc.InsertEndChild(root);
  AddNumber(doc, root, "TasksCount", info.TasksCount);
  AddNumber(doc, root, "ContentLength", info.ContentLength);
  AddNumber(doc, root, "DownloadTime", info.DownloadTime);
  for (const TaskRecord& t : info.tasks) {
    tinyxml2::XMLElement* task = doc.NewElement("Task");
    root->InsertEndChild(task);
    AddNumber(doc, task, "StartPos", t.StartPos);
    AddNumber(doc, task, "EndPos", t.EndPos);
    AddNumber(doc, task, "DownloadedPos", t.DownloadedPos);
    AddText(doc, task, "RemotePath", t.RemotePath);
    AddText(doc, task, "LocalPath", t.LocalPath);
    AddNumber(doc, task, "TaskStatus", t.TaskStatus);
    AddNumber(doc, task, "TaskId", t.TaskId);
    AddNumber(doc, task, "RequestTimes", t.RequestTimes);
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);

  // For a path a.exe.xml the temporary is a.exe.xml.part, in the same folder, so the rename stays
  // on one file system.
  const std::string temporary = path + ".part";
  // Never through a link planted under the temporary name; the rename then replaces
  // whatever stood at the final name instead of writing through it.
  std::FILE* file = platform::OpenPrivateStream(temporary, platform::PrivateOpen::Replace);
  if (!file) return false;
  // CStrSize counts the terminating NUL, so a 300-character document gives 301 and 300 bytes are
  // written.
  size_t size = static_cast<size_t>(printer.CStrSize() - 1);  // without the terminating NUL
  bool ok = std::fwrite(printer.CStr(), 1, size, file) == size;
  // Flush and close run even after a failed write, so the stream is always closed; ok stays false
  // once any step has failed.
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  // On any failure the temporary is removed and the final name is not touched.
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

TaskInfo ReadTaskInfoFile(const std::string& path, TaskInfoReader* reader) {
  TaskInfo info;
  tinyxml2::XMLDocument doc;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return info;
  // LoadFile reads from the already open stream; the stream is closed whether or not parsing
  // succeeded.
  tinyxml2::XMLError parsed = doc.LoadFile(file);
  std::fclose(file);
  if (parsed != tinyxml2::XML_SUCCESS) return info;
  const tinyxml2::XMLElement* root = doc.FirstChildElement();
  if (!root) return info;
  for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const char* name = e->Name();
    if (std::strcmp(name, "TasksCount") == 0) {
      info.TasksCount = static_cast<int>(NumberOf(e));
    } else if (std::strcmp(name, "ContentLength") == 0) {
      info.ContentLength = NumberOf(e);
    } else if (std::strcmp(name, "DownloadTime") == 0) {
      info.DownloadTime = NumberOf(e);
    } else if (std::strcmp(name, "Task") == 0) {
      TaskRecord t;
      for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        const char* field = c->Name();
        if (std::strcmp(field, "StartPos") == 0) t.StartPos = NumberOf(c);
        else if (std::strcmp(field, "EndPos") == 0) t.EndPos = NumberOf(c);
        else if (std::strcmp(field, "DownloadedPos") == 0) t.DownloadedPos = NumberOf(c);
        else if (std::strcmp(field, "TaskStatus") == 0) t.TaskStatus = static_cast<int>(NumberOf(c));
        else if (std::strcmp(field, "TaskId") == 0) t.TaskId = static_cast<int>(NumberOf(c));
        else if (std::strcmp(field, "LocalPath") == 0) t.LocalPath = TextOf(c);
        else if (std::strcmp(field, "RequestTimes") == 0) t.RequestTimes = 0;  // counts are per run
        else if (std::strcmp(field, "RemotePath") == 0) {
          t.RemotePath = TextOf(c);
          // The writer puts ContentLength before every Task, so the callback gets the stored
          // length; in a file where ContentLength comes after the tasks it gets 0.
          if (reader) reader->onRemotePath(t.RemotePath, info.ContentLength);
        }
      }
      // A Task element with no known children still adds a record of zeros and empty strings;
      // TasksCount is not compared with the number of records.
      info.tasks.push_back(std::move(t));
    }
  }
  return info;
}

}  // namespace download
