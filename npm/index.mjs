// The ES module entry: the same functions, and the same loaded module, as
// the CommonJS entry (index.js), which holds the one instance of each.
import angles from './index.js';

export const {
  init,
  computeAngles,
  computeMany,
  parseCoordinate,
  resultLine,
  explain,
  convertLines,
  BatchConverter,
  version,
} = angles;
export default angles;
