// The picture of a move: two planes, each with +Z pointing up the page and
// the plane's other axis (+X for the heading, +Y for the pitch) pointing
// right, so an angle measured from +Z toward that axis turns clockwise on
// the screen. The angles drawn are the library's whole degrees; the arrow is
// the direction of the move's own differences, so a person sees how far the
// truncation to whole degrees is from the true direction.
//
// Geometry is kept in small pure functions (points and path text) apart from
// the DOM, so that the page's test can read the same numbers back from the
// SVG attributes and check them with its own trigonometry.

const SVG_NS = 'http://www.w3.org/2000/svg';

// A point at `radius` from the centre, `degrees` clockwise from straight up.
function pointAtAngle(centre, radius, degrees) {
  const radians = (degrees * Math.PI) / 180;
  return {
    x: centre.x + radius * Math.sin(radians),
    y: centre.y - radius * Math.cos(radians),
  };
}

function formatNumber(value) {
  // Three decimals are far below a pixel; -0 would print as "0" anyway.
  return String(Math.round(value * 1000) / 1000);
}

// The SVG path of an arc from straight up, clockwise through `degrees`
// (0..360). An arc past 180 degrees is drawn as two, through the bottom, so
// that the sweep never depends on the large-arc flag and 360 is a whole
// circle ending where it started (one SVG arc with equal ends draws nothing).
function arcPath(centre, radius, degrees) {
  const start = pointAtAngle(centre, radius, 0);
  const end = pointAtAngle(centre, radius, degrees);
  const r = formatNumber(radius);
  const to = (point) => `A ${r} ${r} 0 0 1 ${formatNumber(point.x)} ${formatNumber(point.y)}`;
  const parts = [`M ${formatNumber(start.x)} ${formatNumber(start.y)}`];
  if (degrees > 180) parts.push(to(pointAtAngle(centre, radius, 180)));
  parts.push(to(end));
  return parts.join(' ');
}

// The unit direction of a move's projection into one plane, with +Z up and
// the side axis to the right (SVG's y grows downward), or null for no move.
function screenDirection(side, z) {
  const length = Math.hypot(side, z);
  if (length === 0) return null;
  return { x: side / length, y: -z / length };
}

function svgElement(name, attributes) {
  const element = document.createElementNS(SVG_NS, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, String(value));
  return element;
}

function svgText(x, y, text, className) {
  const element = svgElement('text', { x, y, class: className });
  element.textContent = text;
  return element;
}

// One plane of the picture inside `group`: its axes, the move's arrow, and
// one arc per entry of `arcs` ({degrees, role, legend}), innermost first,
// each named in a legend below the plane.
function drawPlane(group, plane) {
  const centre = { x: 120, y: 130 };
  const axis = 95;
  group.replaceChildren();
  group.append(
    svgElement('line', { x1: centre.x, y1: centre.y + axis, x2: centre.x, y2: centre.y - axis, class: 'axis' }),
    svgElement('line', { x1: centre.x - axis, y1: centre.y, x2: centre.x + axis, y2: centre.y, class: 'axis' }),
    svgText(centre.x + 6, centre.y - axis + 4, '+Z', 'axis-label'),
    svgText(centre.x + axis - 18, centre.y - 8, `+${plane.sideAxis}`, 'axis-label'),
    svgText(centre.x - axis, centre.y - 8, `\u2212${plane.sideAxis}`, 'axis-label'),
    svgText(centre.x + 6, centre.y + axis, '\u2212Z', 'axis-label'),
    svgText(8, 18, plane.title, 'plane-title'),
  );
  const direction = screenDirection(plane.side, plane.z);
  if (direction) {
    group.append(
      svgElement('line', {
        x1: centre.x,
        y1: centre.y,
        x2: formatNumber(centre.x + direction.x * axis * 0.9),
        y2: formatNumber(centre.y + direction.y * axis * 0.9),
        class: 'move-arrow',
        'marker-end': 'url(#arrow-head)',
      }),
    );
  } else {
    group.append(svgElement('circle', { cx: centre.x, cy: centre.y, r: 4, class: 'no-move' }));
  }
  plane.arcs.forEach((arc, index) => {
    const radius = 36 + index * 20;
    const end = pointAtAngle(centre, radius, arc.degrees);
    group.append(
      svgElement('path', {
        d: arcPath(centre, radius, arc.degrees),
        class: `arc arc-${arc.role}`,
        'data-role': arc.role,
        'data-angle': arc.degrees,
        'data-cx': centre.x,
        'data-cy': centre.y,
        'data-r': radius,
      }),
      svgElement('circle', { cx: formatNumber(end.x), cy: formatNumber(end.y), r: 3.5, class: `arc-end arc-${arc.role}` }),
    );
    const legendY = centre.y + axis + 22 + index * 17;
    group.append(
      svgElement('line', { x1: 10, y1: legendY - 4, x2: 34, y2: legendY - 4, class: `arc arc-${arc.role}` }),
      svgText(40, legendY, arc.legend, `legend arc-${arc.role}`),
    );
  });
}
