/* The least a program can do for a run of angles: start, write the same
 * result line, exit. The process benchmark measures angles against it. */
#include <unistd.h>

int main(void) {
  static const char line[] = "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n";
  (void)!write(1, line, sizeof line - 1);
  return 0;
}
