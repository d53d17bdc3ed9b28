// The queue interface the coordinator works through.
#pragma once

class CTask;

class CTaskManager {
 public:
  virtual ~CTaskManager() = default;
  // The next waiting task, now marked taken; null when none waits.
  virtual CTask* getTask() = 0;
  virtual void addTodoTask(CTask* task) = 0;
  virtual void addDoneTask(CTask* task) = 0;
};
