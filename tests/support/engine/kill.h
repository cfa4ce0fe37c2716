// Runs a piece of the game in a child process and kills it with SIGKILL once it has done its work:
// no destructors run and nothing is closed cleanly, as when the system ends the app.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace hh::test {

// The child runs work and reports the byte it returns, then waits to be killed. Returns that byte,
// or 0 when the child said nothing or was not ended by the kill.
inline char RunThenKill(const std::function<char()>& work) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return 0;
  pid_t pid = fork();
  if (pid < 0) return 0;
  if (pid == 0) {
    close(pipefd[0]);
    char c = work();
    if (write(pipefd[1], &c, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(pipefd[1]);
  char c = 0;
  if (read(pipefd[0], &c, 1) != 1) c = 0;
  close(pipefd[0]);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? c : 0;
}

}  // namespace hh::test
